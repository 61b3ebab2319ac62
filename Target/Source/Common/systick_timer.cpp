/* The ports' polled millisecond time base on SysTick: SysTick runs freely at one period per
 * millisecond of the core clock, and each poll that finds COUNTFLAG set adds one millisecond. */
#include "boot.h"
#include "cortexm.h"

namespace {
/* One SysTick period is one millisecond of the core clock. */
constexpr kvr_int32u kSysTickReload = (kvr_int32u)BOOT_CPU_SYSTEM_SPEED_KHZ - 1U;
ASSERT_CT(kSysTickReload <= cm::SYST_RVR_MAX);
/* Enabled, processor clock, no interrupt. */
constexpr kvr_int32u kSysTickRun = cm::SYST_CSR_ENABLE | cm::SYST_CSR_CLKSOURCE;

kvr_int32u millisecond_counter;
} /* namespace */

void TimerInit(void)
{
  TimerReset();
  cm::SetReg(cm::SYST_RVR, kSysTickReload);
  cm::SetReg(cm::SYST_CVR, 0U);
  cm::SetReg(cm::SYST_CSR, kSysTickRun);
  millisecond_counter = 0U;
}

void TimerReset(void)
{
  cm::SetReg(cm::SYST_CSR, 0U);
}

void TimerUpdate(void)
{
  if ((cm::Reg(cm::SYST_CSR) & cm::SYST_CSR_COUNTFLAG) != 0U)
  {
    millisecond_counter++;
  }
}

kvr_int32u TimerGet(void)
{
  TimerUpdate();
  return millisecond_counter;
}
