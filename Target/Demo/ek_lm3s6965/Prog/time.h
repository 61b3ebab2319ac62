/* Millisecond time base of the program: SysTick at 1 kHz, counted in its interrupt, so the
 * time stays exact however slowly the main loop turns. */
#ifndef KVR_PROG_TIME_H
#define KVR_PROG_TIME_H

#include <stdint.h>

/* Starts SysTick at 1 kHz with its interrupt and sets the time to 0. */
void     TimerInit(void);
void     TimerSet(uint32_t timer_value);
/* Milliseconds since TimerInit; wraps to 0 after 2^32 ms. */
uint32_t TimerGet(void);

extern "C" void TimerISRHandler(void);

#endif /* KVR_PROG_TIME_H */
