/* The STM32 boards' clock tree set-up from the board's table (stm32_board.h), through the LL
 * clock calls in the order the boards use. Every clock wait is unbounded: without the clock
 * there is nothing sensible left to do. */
#include "stm32_board.h"

namespace {

void StartOscillator(tStm32Osc osc)
{
  if (osc == tStm32Osc::kHsi16)
  {
    LL_RCC_HSI_Enable();
    while (LL_RCC_HSI_IsReady() != 1U)
    {
    }
#if (KVR_STM32_FAMILY == KVR_STM32_L4)
    LL_RCC_HSI_SetCalibTrimming(16U);
#endif
    return;
  }
  if (osc == tStm32Osc::kHseBypass)
  {
    LL_RCC_HSE_EnableBypass();
  }
  LL_RCC_HSE_Enable();
  while (LL_RCC_HSE_IsReady() != 1U)
  {
  }
}

void StartPll(const tStm32ClockTree &t)
{
#if (KVR_STM32_FAMILY == KVR_STM32_F2) || (KVR_STM32_FAMILY == KVR_STM32_F4) || (KVR_STM32_FAMILY == KVR_STM32_F7)
  LL_RCC_PLL_ConfigDomain_SYS(t.pll_source, t.pll_m, t.pll_n, t.pll_pr);
  if (t.pll_q != 0U)
  {
    LL_RCC_PLL_ConfigDomain_48M(t.pll_source, t.pll_m, t.pll_n, t.pll_q);
  }
#elif (KVR_STM32_FAMILY == KVR_STM32_G0) || (KVR_STM32_FAMILY == KVR_STM32_L4)
  LL_RCC_PLL_ConfigDomain_SYS(t.pll_source, t.pll_m, t.pll_n, t.pll_pr);
#else
  LL_RCC_PLL_ConfigDomain_SYS(t.pll_source, t.pll_n, t.pll_m);
#endif
  LL_RCC_PLL_Enable();
#if (KVR_STM32_FAMILY == KVR_STM32_G0) || (KVR_STM32_FAMILY == KVR_STM32_L4)
  LL_RCC_PLL_EnableDomain_SYS();
#endif
  while (LL_RCC_PLL_IsReady() != 1U)
  {
  }
}

void SetPrescalers(const tStm32ClockTree &t)
{
  LL_RCC_SetAHBPrescaler(t.ahb);
  LL_RCC_SetAPB1Prescaler(t.apb1);
#if (KVR_STM32_FAMILY != KVR_STM32_F0) && (KVR_STM32_FAMILY != KVR_STM32_G0)
  LL_RCC_SetAPB2Prescaler(t.apb2);
#endif
}

void SwitchToPll(void)
{
  LL_RCC_SetSysClkSource(LL_RCC_SYS_CLKSOURCE_PLL);
  while (LL_RCC_GetSysClkSource() != LL_RCC_SYS_CLKSOURCE_STATUS_PLL)
  {
  }
}

} /* namespace */

/* The frequency of the board's crystal or external clock, for the clock computations. */
uint32_t Stm32HseValueHz(void)
{
  return (uint32_t)BOOT_CPU_XTAL_SPEED_KHZ * 1000U;
}

void Stm32SystemClockConfig(const tStm32ClockTree &t)
{
  LL_FLASH_SetLatency(t.latency);
  if (LL_FLASH_GetLatency() != t.latency)
  {
    AssertFailure((const kvr_char *)__FILE__, (kvr_int32u)__LINE__);
  }
#if (KVR_STM32_FAMILY == KVR_STM32_F4) || (KVR_STM32_FAMILY == KVR_STM32_L4) || (KVR_STM32_FAMILY == KVR_STM32_F7)
  LL_PWR_SetRegulVoltageScaling(t.voltage_scale);
#endif
#if (KVR_STM32_FAMILY == KVR_STM32_L4)
  /* The new range holds once the regulator has settled. */
  while (LL_PWR_IsActiveFlag_VOS() != 0U)
  {
  }
#endif
  StartOscillator(t.osc);
  StartPll(t);
  if (t.switch_first == KVR_TRUE)
  {
    SwitchToPll();
    SetPrescalers(t);
  }
  else
  {
    SetPrescalers(t);
    SwitchToPll();
  }
  LL_SetSystemCoreClock(t.sysclk_hz);
}
