/* Time base of the STM32 demo programs: the HAL tick, one count per SysTick interrupt. */
#include "stm32_hal_cortex.h"
#include "stm32_prog.h"

void TimerInit(void)
{
  /* The tick keeps counting from where HAL_Init started it. */
  (void)HAL_SYSTICK_Config(HAL_RCC_GetHCLKFreq() / 1000U);
  HAL_SYSTICK_CLKSourceConfig(SYSTICK_CLKSOURCE_HCLK);
  HAL_NVIC_SetPriority(SysTick_IRQn, 0U, 0U);
}

uint32_t TimerGet(void)
{
  return HAL_GetTick();
}

extern "C" void SysTick_Handler(void)
{
  HAL_IncTick();
  HAL_SYSTICK_IRQHandler();
}
