// The simulated STM32 chip under host builds: the whole on-chip flash as NOR flash behind
// the HAL flash calls, and the few registers the ports touch (RCC SYSCFG clock, SYSCFG memory
// mapping, the L4 flash status register and flash size word). Compiled once per family.
#pragma once

#include <string>
#include <vector>

#include "kvr_types.h"
#include "nor_flash.h"

namespace host::stm32 {

// The real erase units and program unit of this family's flash of `size_kb` KB from 0x08000000.
NorFlash::Geometry ChipFlash(kvr_int32u size_kb);

struct FlashOp {
  char kind;      // 'P' one unit programmed, 'E' one erase unit erased
  kvr_addr addr;  // the unit's address
};

struct Chip {
  NorFlash *flash = nullptr;
  kvr_int32u size_kb = 0U;
  bool locked = true;
  bool report_program_errors = true;  // false: a failed unit goes unreported, as a silent cell fault
  int unlocks = 0;
  int locks = 0;
  kvr_int32u rcc_apb2enr = 0U;   // F0: bit 0 SYSCFG clock
  kvr_int32u syscfg = 0U;        // F0 CFGR1, L4 MEMRMP
  kvr_int32u flash_sr = 0U;      // L4: bit 15 OPTVERR
  std::vector<FlashOp> ops;      // successful flash operations in order
  std::vector<kvr_int32u> erase_banks;  // L4: Banks and Page of every page erase request
  std::vector<kvr_int32u> erase_pages;  // G0, L4: Page of every page erase request
  std::vector<std::string> calls;  // HAL_DeInit and what tests add
  bool systick_ran_at_deinit = false;
};

Chip &State();

// Resets the chip state, attaches `flash` (the chip's whole flash) and maps the registers.
// Call after constructing the flash; calling it again starts a new run on the same flash.
void Install(NorFlash *flash, kvr_int32u size_kb);

}  // namespace host::stm32
