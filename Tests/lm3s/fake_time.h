// A millisecond time that advances by one on every read, and a counted watchdog service:
// waits bounded by TimerGet end after their limit in reads, without sleeping.
#pragma once

#include "kvr_types.h"

namespace fake_time {
extern kvr_int32u now_ms;
extern int cop_services;
extern bool timer_running;  // between TimerInit and TimerReset
void Reset();
}  // namespace fake_time
