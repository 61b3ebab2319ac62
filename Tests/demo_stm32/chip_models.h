// The chip the demo program tests run on: the simulated STM32 chip of Host/stm32 (flash
// controller with its latency register, RCC, PWR), its GPIO models, and a plain register file
// for the F1 AFIO remap register, which has no model there. Addresses and bit positions from
// the family's register headers of the STM32 layer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "kvr_types.h"
#include "reg_gpio.h"
#include "reg_rcc.h"

namespace prog_test {

struct Family {
  kvr_addr rcc, cfgr, pllcfgr, cfgr2;  // pllcfgr, cfgr2: offsets, 0 where absent
  kvr_int32u hsi_on;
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
  host::stm32::RccModel *rcc = nullptr;
  host::stm32::PwrModel *pwr = nullptr;
  RegFile afio{};
  std::array<std::unique_ptr<host::stm32::GpioModel>, 6> gpio;
};

Chip &State();

// Maps fresh models (reset values) over the chip's addresses; the returned state is valid
// until the next call.
Chip &InstallChip();

kvr_int32u Rcc(kvr_addr offset);
// A write as the core makes it (the model's rules apply).
void WriteRcc(kvr_addr offset, kvr_int32u value);
kvr_int32u GpioOdr(unsigned port);
kvr_int32u GpioReg(unsigned port, kvr_addr offset);

}  // namespace prog_test
