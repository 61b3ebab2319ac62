/*
 * Implements the timer and watchdog calls on plain globals that Reset clears.
 */
#include "fake_time.h"

#include "boot.h"

namespace fake_time {
kvr_int32u now_ms;
int cop_services;
bool timer_running;
void Reset()
{
  timer_running = false;
  now_ms = 0U;
  cop_services = 0;
}
}  // namespace fake_time

// Increments before returning, so the first read after Reset gives 1.
kvr_int32u TimerGet(void) { return ++fake_time::now_ms; }
void CopService(void) { ++fake_time::cop_services; }
void TimerInit(void) { fake_time::timer_running = true; }
void TimerReset(void) { fake_time::timer_running = false; }
void TimerUpdate(void) {}
