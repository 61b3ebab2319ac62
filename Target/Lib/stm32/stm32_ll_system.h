/* The STM32 LL flash latency calls of the clock set-up. */
#ifndef KVR_STM32_LL_SYSTEM_H
#define KVR_STM32_LL_SYSTEM_H

#include <stdint.h>

/* Wait states: the LATENCY field value of the flash access control register. */
#define LL_FLASH_LATENCY_0 (0U)
#define LL_FLASH_LATENCY_1 (1U)
#define LL_FLASH_LATENCY_2 (2U)
#define LL_FLASH_LATENCY_3 (3U)
#define LL_FLASH_LATENCY_4 (4U)
#define LL_FLASH_LATENCY_5 (5U)
#define LL_FLASH_LATENCY_7 (7U)

void LL_FLASH_SetLatency(uint32_t Latency);
uint32_t LL_FLASH_GetLatency(void);

#endif /* KVR_STM32_LL_SYSTEM_H */
