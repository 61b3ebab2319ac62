// The simulated LM3S chip of host builds: one set of the register models (ti_chip.h) mapped
// into the simulated memory map, so the real register-level Target/Lib/ti code runs against
// them. Tests reach the models through these accessors.
#pragma once

#include "kvr_types.h"
#include "sd_card_model.h"
#include "ti_chip.h"

namespace host {
class NorFlash;

namespace ti {

Lm3sPeripherals &Chip();
UartModel &Uart0();
GpioModel &Gpio();
SsiModel &Ssi0();
// The flash the controller programs and erases (must be mapped at address 0).
void SetFlash(NorFlash *flash);
// Port index (0 = A) of a GPIO base address.
int GpioPortIndex(kvr_addr base);
// Fresh models in their power-up state, mapped (flash and card attachments are dropped).
void ResetPeripherals();

}  // namespace ti
}  // namespace host
