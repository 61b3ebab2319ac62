/* LL_RCC_GetSystemClocksFreq on the HAL's reading of the clock tree registers. */
#include "stm32_hal_rcc.h"
#include "stm32_ll_rcc.h"

void LL_RCC_GetSystemClocksFreq(LL_RCC_ClocksTypeDef *clocks)
{
  constexpr bool kSingleApb = (KVR_STM32_FAMILY == KVR_STM32_F0) || (KVR_STM32_FAMILY == KVR_STM32_G0);
  clocks->SYSCLK_Frequency = HAL_RCC_GetSysClockFreq();
  clocks->HCLK_Frequency = HAL_RCC_GetHCLKFreq();
  clocks->PCLK1_Frequency = HAL_RCC_GetPCLK1Freq();
  clocks->PCLK2_Frequency = kSingleApb ? 0U : HAL_RCC_GetPCLK2Freq();
}
