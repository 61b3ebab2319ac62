// The one controllable clock of the host tests: the port's real millisecond timer on the
// simulated SysTick, at the configuration's core clock. Tests step simulated milliseconds,
// or let a set time pass at every look at the timer while the code under test polls.
#pragma once

#include "kvr_types.h"

namespace test_clock {

// The core clock at BOOT_CPU_SYSTEM_SPEED_KHZ, the timer (re)started at 0 ms, and
// `advance_per_read_ms` passing at every poll of the timer from then on.
void Start(kvr_int32u advance_per_read_ms = 0U);
void AdvancePerRead(kvr_int32u ms);
// `ms` milliseconds pass, each one seen by the timer.
void Pass(kvr_int32u ms);
// The timer's count set to `ms` (to come close to its wrap without waiting for it).
void Set(kvr_int32u ms);
// The timer's milliseconds, read without letting time pass.
kvr_int32u Now();
// SysTick counts (between TimerInit and TimerReset), looked at without letting time pass.
bool Running();

}  // namespace test_clock
