/* The STM32 HAL's tick is the bootloader's millisecond time base (Common/systick_timer.cpp). */
#include "boot.h"
#include "stm32_hal_def.h"

uint32_t HAL_GetTick(void) { return TimerGet(); }

/* The SysTick interrupt is never enabled in the bootloader. */
extern "C" void SysTick_Handler(void) {}
