// The simulated STM32 chip under host builds: the whole on-chip flash as NOR flash behind the
// register model of the flash controller (which the chip's own HAL flash code drives), the
// flash size word, and the few other registers the ports touch (RCC SYSCFG clock, SYSCFG
// memory mapping). Compiled once per family.
#pragma once

#include <string>
#include <vector>

#include "kvr_types.h"
#include "nor_flash.h"
#include "reg_flash.h"
#include "reg_rcc.h"

namespace host::stm32 {

// The unique ID words of every simulated chip (host builds and the image emulator): the USB
// serial number the tests expect is made from them.
constexpr kvr_int32u kUniqueIdWords[3] = {0x00112233U, 0x44556677U, 0x8899AABBU};

// The real erase units and program unit of this family's flash of `size_kb` KB from 0x08000000.
NorFlash::Geometry ChipFlash(kvr_int32u size_kb);

struct Chip {
  NorFlash *flash = nullptr;
  kvr_int32u size_kb = 0U;
  kvr_int32u syscfg = 0U;        // F0 CFGR1, L4 MEMRMP
  std::vector<std::string> calls;  // HAL_DeInit and what tests add
  bool systick_ran_at_deinit = false;
};

Chip &State();
// The flash controller of the installed chip.
FlashController &Flash();
// The reset and clock controller and the power controller of the installed chip.
RccModel &Rcc();
PwrModel &Pwr();

// Resets the chip state, attaches `flash` (the chip's whole flash) and maps the registers.
// Call after constructing the flash; calling it again starts a new run on the same flash.
void Install(NorFlash *flash, kvr_int32u size_kb);
// A system reset of the installed chip: the core and the flash controller back to their reset
// state (the flash contents stay).
void ResetChip();

}  // namespace host::stm32
