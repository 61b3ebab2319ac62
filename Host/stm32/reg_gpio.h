// A register model of one STM32 GPIO port, for either design of stm32_gpio_regs.h (F1
// CRL/CRH or MODER), with the reset values of its family and port. What a board's pin set-up
// and its LED, button and card-select code rely on: set and reset through BSRR and BRR,
// outputs read back in IDR, inputs showing what the outside drives or else their pull
// (F1: the pull direction from ODR), analog pins reading 0. One model serves host tests and
// the emulator.
#pragma once

#include <array>
#include <functional>

#include "device.h"
#include "kvr_lib_types.h"
#include "stm32_gpio_regs.h"

namespace host::stm32 {

class GpioModel : public host::Device {
 public:
  enum class Kind { kInput, kOutput, kAlternate, kAnalog };

  GpioModel(const ::stm32::tGpioLayout &layout, kvr_int32u port);
  kvr_int32u Read(kvr_addr offset) override;
  void Write(kvr_addr offset, kvr_int32u value) override;
  void Reset();

  // ---- test side ----
  Kind KindOf(unsigned pin) const;
  bool OpenDrain(unsigned pin) const;
  kvr_int32u Pull(unsigned pin) const;  // ::stm32::gpio::PULL_*
  kvr_int32u Alternate(unsigned pin) const;
  bool Level(unsigned pin) const;       // what the pin shows: its output level, or its input
  std::array<int, 16> outside{};        // level an outside circuit drives (-1: none)
  // Called after a register write changed what pins show (the emulator's LED record).
  std::function<void(unsigned pin, bool level)> on_change;

  const ::stm32::tGpioLayout &layout;
  kvr_int32u port;
  kvr_int32u regs[11] = {};  // by offset / 4

 private:
  kvr_int32u Idr() const;
  void WriteReg(kvr_addr offset, kvr_int32u value);
};

}  // namespace host::stm32
