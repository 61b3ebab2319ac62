// Register models of the parts of an STM32 chip the demo programs set up, besides the USART
// and bxCAN models of Host/stm32: RCC (an oscillator or PLL is ready as soon as it is on,
// the switch status follows the switch), the flash latency register, PWR (the over-drive
// flags follow their requests, the regulator is always settled) and the GPIO ports (BSRR
// sets and clears ODR). Bit positions from the reference manuals, per family.
#pragma once

#include <array>
#include <cstdint>

#include "kvr_types.h"

namespace prog_test {

struct Family {
  kvr_addr rcc, cfgr, pllcfgr, cfgr2;  // pllcfgr, cfgr2: offsets, 0 where absent
  kvr_int32u cr_reset, pllcfgr_reset;
  kvr_int32u sw_mask;
  unsigned sws_shift;
  kvr_addr flash_acr;
  kvr_addr gpioa;
  kvr_addr odr;  // offset
  bool f1;
};

const Family &ThisFamily();

using RegFile = std::array<kvr_int32u, 256>;

struct Chip {
  RegFile rcc{}, acr{}, pwr{}, afio{};
  bool pll_changed_while_on = false;  // the manuals allow PLL factors to change only with the PLL off
  std::array<RegFile, 6> gpio{};
};

Chip &State();

// Maps fresh models (reset values) over the chip's addresses; the returned state is valid
// until the next call.
Chip &InstallChip();

kvr_int32u Rcc(kvr_addr offset);
void SetRcc(kvr_addr offset, kvr_int32u value);
kvr_int32u GpioOdr(unsigned port);
kvr_int32u GpioReg(unsigned port, kvr_addr offset);

}  // namespace prog_test
