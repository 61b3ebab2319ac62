/* The STM32 LL RCC call the CAN transport makes to learn its clock. */
#ifndef KVR_STM32_LL_RCC_H
#define KVR_STM32_LL_RCC_H

#include <stdint.h>

typedef struct
{
  uint32_t SYSCLK_Frequency; /* Hz */
  uint32_t HCLK_Frequency;
  uint32_t PCLK1_Frequency;
  uint32_t PCLK2_Frequency;  /* 0 on the families with a single APB bus */
} LL_RCC_ClocksTypeDef;

/* The current system, AHB and APB clock frequencies from the clock tree settings. */
void LL_RCC_GetSystemClocksFreq(LL_RCC_ClocksTypeDef *clocks);

#endif /* KVR_STM32_LL_RCC_H */
