/* The core clock that the HAL and LL calls know of (CMSIS SystemCoreClock). */
#ifndef KVR_STM32_LL_UTILS_H
#define KVR_STM32_LL_UTILS_H

#include <stdint.h>

extern uint32_t SystemCoreClock;
/* Records the new core clock frequency in Hz. */
void LL_SetSystemCoreClock(uint32_t HCLKFrequency);

#endif /* KVR_STM32_LL_UTILS_H */
