/* The HAL tick of the demo programs: milliseconds counted in the SysTick interrupt. */
#include "stm32_hal_cortex.h"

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
