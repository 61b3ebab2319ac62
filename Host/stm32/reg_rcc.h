// Register models of the STM32 reset and clock controller and of the power controller's
// regulator bits, for any family (its tRccLayout from stm32_rcc_regs.h). What the reference
// manuals give and a clock set-up relies on: oscillator ready flags that follow their enable
// bits (HSE only when the board has a clock for it), the PLL locking only on a ready source,
// its configuration frozen while it runs, the clock switch status following the switch only
// to a ready source, bus reset pulses recorded. Misuse the chip ignores or punishes (PLL
// re-configured while on, bypass changed with HSE on, the running system clock switched
// off) is recorded in `faults`. One model serves host tests and the emulator.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "device.h"
#include "kvr_lib_types.h"
#include "stm32_rcc_regs.h"

namespace host::stm32 {

class RccModel : public host::Device {
 public:
  explicit RccModel(const ::stm32::tRccLayout &layout);

  kvr_int32u Read(kvr_addr offset) override;
  void Write(kvr_addr offset, kvr_int32u value) override;
  void Reset();

  // ---- test side ----
  const ::stm32::tRccLayout &layout;
  bool hse_present = true;  // the board feeds the HSE pin (crystal or external clock)
  std::vector<std::string> faults;
  std::vector<std::pair<kvr_addr, kvr_int32u>> resets;  // (RSTR offset, bits) of every reset pulse started
  // Called with (RSTR offset, bits) when a reset pulse starts, for the models it resets.
  std::function<void(kvr_addr, kvr_int32u)> on_reset;
  kvr_int32u reg(kvr_addr offset) const;
  // F2, F4, F7: the 48 MHz domain (the PLL's Q output: SDIO, USB OTG FS), with `hse_hz` on
  // the HSE pin; 0 while the PLL is not locked or on the other families.
  kvr_int32u Pll48Hz(kvr_int32u hse_hz) const;

 private:
  void Settle();
  bool SourceReady(kvr_int32u sw) const;
  bool PllSourceReady() const;
  kvr_int32u PllConfigBits(kvr_addr offset) const;
  kvr_int32u regs_[0x100 / 4] = {};
};

// The regulator bits of PWR (F4 VOS, F7 VOS and over-drive, L4 VOS and VOSF), for `family`.
class PwrModel : public host::Device {
 public:
  explicit PwrModel(kvr_int32u family);
  kvr_int32u Read(kvr_addr offset) override;
  void Write(kvr_addr offset, kvr_int32u value) override;

  kvr_int32u family;
  kvr_int32u cr = 0U;
  int vosf_reads = 0;  // L4: status reads that still show the change running
};

// The layout of `family` (one of the KVR_STM32_* values).
const ::stm32::tRccLayout &RccLayoutOf(kvr_int32u family);

}  // namespace host::stm32
