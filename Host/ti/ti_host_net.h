// Host side of the TI calls the Ethernet glue makes besides the controller's registers:
// the flash user registers (the MAC address store) and the reset of a peripheral.
#pragma once

#include "kvr_types.h"

namespace host::ti {

// What FlashUserGet reads; both erased (0xFFFFFFFF) after ResetNetPeripherals.
void SetUserRegisters(kvr_int32u user0, kvr_int32u user1);
// Times SysCtlPeripheralReset was called for the Ethernet controller.
int EthernetResets();
void ResetNetPeripherals();

}  // namespace host::ti
