/* Time base of the STM32 demo programs: the HAL tick, one count per SysTick interrupt. (The
 * bootloaders' HAL tick is their polled millisecond timer instead.) */
#include "stm32_hal_cortex.h"
#include "stm32_prog.h"

namespace {
/* Written in the interrupt, read by the main loop: one 32-bit access each, from memory. */
volatile uint32_t uwTick;
} /* namespace */

void HAL_IncTick(void)
{
  uwTick = uwTick + 1U;
}

uint32_t HAL_GetTick(void)
{
  return uwTick;
}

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
