/* The ports' polled millisecond time base on SysTick: SysTick runs freely at one period per
 * millisecond of the core clock, and each poll that finds COUNTFLAG set adds one millisecond.
 * The port's timer operations (systick_timer.cpp) are this code; a test port that records
 * its calls runs the same. */
#ifndef KVR_SYSTICK_TIMER_H
#define KVR_SYSTICK_TIMER_H

#include "boot.h"
#include "cortexm.h"

namespace systick_timer {

/* One SysTick period is one millisecond of the core clock. */
constexpr kvr_int32u kReload = (kvr_int32u)BOOT_CPU_SYSTEM_SPEED_KHZ - 1U;
ASSERT_CT(kReload <= cm::SYST_RVR_MAX);
/* Enabled, processor clock, no interrupt. */
constexpr kvr_int32u kRun = cm::SYST_CSR_ENABLE | cm::SYST_CSR_CLKSOURCE;

inline kvr_int32u millisecond_counter;

inline void Stop(void) { cm::SetReg(cm::SYST_CSR, 0U); }

inline void Start(void)
{
  Stop();
  cm::SetReg(cm::SYST_RVR, kReload);
  cm::SetReg(cm::SYST_CVR, 0U);
  cm::SetReg(cm::SYST_CSR, kRun);
  millisecond_counter = 0U;
}

inline void Update(void)
{
  if ((cm::Reg(cm::SYST_CSR) & cm::SYST_CSR_COUNTFLAG) != 0U)
  {
    millisecond_counter++;
  }
}

inline kvr_int32u Get(void)
{
  Update();
  return millisecond_counter;
}

} /* namespace systick_timer */

#endif /* KVR_SYSTICK_TIMER_H */
