/* TI SysTick routines: the core's SysTick timer as the driver library sets it up. */
#ifndef KVR_TI_SYSTICK_H
#define KVR_TI_SYSTICK_H

#include <stdint.h>

/* Period in processor clocks (1 to 2^24); the counter reloads with period - 1. */
void SysTickPeriodSet(uint32_t period);
/* Starts the counter on the processor clock. */
void SysTickEnable(void);
/* Enables the SysTick exception at every reload. */
void SysTickIntEnable(void);

#endif /* KVR_TI_SYSTICK_H */
