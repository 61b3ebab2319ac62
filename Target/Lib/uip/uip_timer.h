/* Interval timers on clock_time(). Expiry is tested on the elapsed time, so a timer works
 * across the wrap of the clock. */
#ifndef KVR_UIP_TIMER_H
#define KVR_UIP_TIMER_H

#include "clock.h"

struct timer {
  clock_time_t start;
  clock_time_t interval;
};

void timer_set(struct timer *t, clock_time_t interval);
void timer_reset(struct timer *t);
void timer_restart(struct timer *t);
int  timer_expired(struct timer *t);

#endif /* KVR_UIP_TIMER_H */
