// The time, watchdog and memory copy the transports call, as a small controllable fake:
// TimerGet answers `now` and then moves it on by `step` ms, so a bounded wait ends after a
// known number of polls without the test sleeping.
#pragma once

#include "boot.h"

namespace fake_time {
extern kvr_int32u now;
extern kvr_int32u step;      // ms added after every TimerGet
extern int cop_calls;        // CopService calls
void Reset();
}  // namespace fake_time
