#include "ti_host_net.h"

#include "ti_flash.h"
#include "ti_gpio.h"
#include "ti_sysctl.h"

namespace host::ti {
namespace {
kvr_int32u user_reg0 = 0xFFFFFFFFU;
kvr_int32u user_reg1 = 0xFFFFFFFFU;
int ethernet_resets = 0;
}  // namespace

void SetUserRegisters(kvr_int32u user0, kvr_int32u user1)
{
  user_reg0 = user0;
  user_reg1 = user1;
}
int EthernetResets() { return ethernet_resets; }
void ResetNetPeripherals()
{
  user_reg0 = user_reg1 = 0xFFFFFFFFU;
  ethernet_resets = 0;
}

}  // namespace host::ti

kvr_int32s FlashUserGet(kvr_int32u *user0, kvr_int32u *user1)
{
  *user0 = host::ti::user_reg0;
  *user1 = host::ti::user_reg1;
  return 0;
}

void SysCtlPeripheralReset(kvr_int32u peripheral)
{
  if (peripheral == SYSCTL_PERIPH_ETH) ++host::ti::ethernet_resets;
}

void GPIOPinTypeEthernetLED(kvr_addr port, kvr_int8u pins) { GPIODirModeSet(port, pins, GPIO_DIR_MODE_HW); }
