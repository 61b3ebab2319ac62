/* Interval timers of the stack. */
#include "uip_timer.h"

void timer_set(struct timer *t, clock_time_t interval)
{
  t->interval = interval;
  t->start = clock_time();
}

void timer_reset(struct timer *t) { t->start = (clock_time_t)((uint32_t)t->start + (uint32_t)t->interval); }

void timer_restart(struct timer *t) { t->start = clock_time(); }

int timer_expired(struct timer *t)
{
  /* Unsigned elapsed time: correct while the interval is below half the clock's range. */
  const uint32_t elapsed = (uint32_t)clock_time() - (uint32_t)t->start;
  return (elapsed >= (uint32_t)t->interval) ? 1 : 0;
}
