// Register model of the LM3S system control block: identification, the clock tree (RCC,
// RCC2) with its PLL lock flag, clock gating and software resets, the reset cause, USECRL,
// the USER0/USER1 words and the flash protection registers.
#pragma once

#include <cstdint>
#include <functional>

#include "device.h"
#include "kvr_types.h"

namespace host::ti {

class SysCtlModel : public Device {
 public:
  SysCtlModel() { PowerOn(); }
  kvr_int32u Read(kvr_addr offset) override;
  void Write(kvr_addr offset, kvr_int32u value) override;

  // The system clock the current RCC/RCC2 settings give (8 MHz crystal on the board).
  kvr_int32u ClockHz() const;
  // True when the clock of a peripheral (a SYSCTL_PERIPH_* identifier: gating register in
  // bits 31:28, its bits below) is on.
  bool Gated(kvr_int32u peripheral) const;
  // True when the protection registers let `addr` be programmed or erased.
  bool ProgramAllowed(kvr_addr addr) const;
  // Registers after a system reset: clocks, gates and resets back to their reset values;
  // the reset cause gains SW; USER0/USER1 and the protection bits stay (they live in flash).
  void SystemReset();

  std::function<void(kvr_int32u hz)> on_clock;  // after every change of the system clock
  kvr_int32u user0 = 0xFFFFFFFFU;                // USER_REG0/1 as the flash holds them
  kvr_int32u user1 = 0xFFFFFFFFU;
  kvr_int32u fmppe[4] = {~0U, ~0U, ~0U, ~0U};     // 1 = the 2 KB block may be programmed
  kvr_int32u fmpre[4] = {~0U, ~0U, ~0U, ~0U};

 private:
  void PowerOn();
  void ClockWritten();

  kvr_int32u rcc_ = 0U, rcc2_ = 0U, ris_ = 0U, imc_ = 0U, resc_ = 0U, usecrl_ = 0U, ldopctl_ = 0U;
  kvr_int32u rcgc_[3] = {}, srcr_[3] = {};
};

}  // namespace host::ti
