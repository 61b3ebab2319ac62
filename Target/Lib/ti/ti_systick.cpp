/* SysTick on the chip, through the core's register map. */
#include "ti_systick.h"
#include "cortexm.h"

void SysTickPeriodSet(uint32_t period)
{
  cm::SetReg(cm::SYST_RVR, (period - 1U) & cm::SYST_RVR_MAX);
}

void SysTickEnable(void)
{
  cm::SetReg(cm::SYST_CSR, cm::Reg(cm::SYST_CSR) | cm::SYST_CSR_CLKSOURCE | cm::SYST_CSR_ENABLE);
}

void SysTickIntEnable(void)
{
  cm::SetReg(cm::SYST_CSR, cm::Reg(cm::SYST_CSR) | cm::SYST_CSR_TICKINT);
}
