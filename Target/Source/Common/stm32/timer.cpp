/* The bootloader's millisecond time base on SysTick, polled: SysTick runs freely at one period
 * per millisecond, and each poll that finds COUNTFLAG set adds one millisecond. It also serves
 * as the STM32 HAL's tick. */
#include "boot.h"
#include "cortexm.h"
#include "stm32_hal_def.h"

static_assert(BOOT_CPU_SYSTEM_SPEED_KHZ - 1 <= 0x00FFFFFF, "SysTick reload: the core clock is too fast for 1 ms");

namespace {
kvr_int32u millisecond_counter;
} /* namespace */

void TimerInit(void)
{
  TimerReset();
  cm::SetReg(cm::SYST_RVR, (kvr_int32u)BOOT_CPU_SYSTEM_SPEED_KHZ - 1U);
  cm::SetReg(cm::SYST_CVR, 0U);
  cm::SetReg(cm::SYST_CSR, cm::SYST_CSR_ENABLE | cm::SYST_CSR_CLKSOURCE);
  millisecond_counter = 0U;
}

void TimerReset(void) { cm::SetReg(cm::SYST_CSR, 0U); }

void TimerUpdate(void)
{
  if ((cm::Reg(cm::SYST_CSR) & cm::SYST_CSR_COUNTFLAG) != 0U) ++millisecond_counter;
}

kvr_int32u TimerGet(void)
{
  TimerUpdate();
  return millisecond_counter;
}

uint32_t HAL_GetTick(void) { return TimerGet(); }

/* The SysTick interrupt is never enabled in the bootloader. */
extern "C" void SysTick_Handler(void) {}
