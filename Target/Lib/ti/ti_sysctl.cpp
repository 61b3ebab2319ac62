/* System control on the chip: the PLL switch sequence of the data sheet, clock gating. */
#include "ti_sysctl.h"
#include "ti_hw.h"
#include "cortexm.h"

using namespace ti;

namespace {

kvr_int32u OscillatorHz(kvr_int32u rcc)
{
  switch ((rcc & RCC_OSCSRC_M) >> RCC_OSCSRC_SHIFT)
  {
    case 0U: return XTAL_HZ[(rcc & RCC_XTAL_M) >> RCC_XTAL_SHIFT];
    case 1U: return INTERNAL_OSC_HZ;
    case 2U: return INTERNAL_OSC_HZ / 4U;
    default: return LOW_POWER_OSC_HZ;
  }
}

} /* namespace */

void SysCtlDelay(kvr_int32u loops)
{
  /* A counted loop the compiler cannot remove. */
  for (kvr_int32u i = 0U; i < loops; ++i)
  {
    __asm volatile("" ::: "memory");
  }
}

void SysCtlClockSet(kvr_int32u config)
{
  kvr_int32u rcc = Reg(SYSCTL_RCC);
  kvr_int32u rcc2 = Reg(SYSCTL_RCC2);

  /* 1. Run from the raw oscillator while the PLL is changed. */
  rcc = (rcc | RCC_BYPASS) & ~RCC_USESYSDIV;
  rcc2 |= RCC2_BYPASS2;
  SetReg(SYSCTL_RCC, rcc);
  SetReg(SYSCTL_RCC2, rcc2);

  /* 2. Start the main oscillator when it is off and it is going to be used. */
  if (((rcc & RCC_MOSCDIS) != 0U) && ((config & RCC_MOSCDIS) == 0U))
  {
    rcc &= ~RCC_MOSCDIS;
    SetReg(SYSCTL_RCC, rcc);
    SysCtlDelay(MOSC_START_LOOPS);
  }

  /* 3. Crystal and oscillator source. */
  rcc = (rcc & ~(RCC_XTAL_M | RCC_OSCSRC_M | RCC_IOSCDIS | RCC_MOSCDIS)) |
        (config & (RCC_XTAL_M | RCC_OSCSRC_M | RCC_IOSCDIS | RCC_MOSCDIS));
  rcc2 &= ~RCC2_USERCC2;
  SetReg(SYSCTL_RCC, rcc);
  SetReg(SYSCTL_RCC2, rcc2);
  SysCtlDelay(CLOCK_SETTLE_LOOPS);

  /* 4. Power the PLL as asked, with the lock flag cleared first. */
  rcc = (rcc & ~(RCC_PWRDN | RCC_OEN)) | (config & (RCC_PWRDN | RCC_OEN));
  SetReg(SYSCTL_MISC, SYSCTL_INT_PLL_LOCK);
  SetReg(SYSCTL_RCC, rcc);

  /* 5. System divider into the pending value. */
  rcc = (rcc & ~(RCC_SYSDIV_M | RCC_USESYSDIV)) | (config & (RCC_SYSDIV_M | RCC_USESYSDIV));

  /* 6. With the PLL in use, wait (bounded) for its lock, then leave bypass. */
  if ((config & RCC_BYPASS) == 0U)
  {
    for (kvr_int32u polls = 0U; polls < PLL_LOCK_POLLS; ++polls)
    {
      if ((Reg(SYSCTL_RIS) & SYSCTL_INT_PLL_LOCK) != 0U)
      {
        break;
      }
    }
    rcc &= ~RCC_BYPASS;
  }

  /* 7. Final clock, then the flash timing base for the new frequency. */
  SetReg(SYSCTL_RCC, rcc);
  SysCtlDelay(CLOCK_SETTLE_LOOPS);
  SetReg(SYSCTL_USECRL, (SysCtlClockGet() / 1000000U) - 1U);
}

kvr_int32u SysCtlClockGet(void)
{
  const kvr_int32u rcc = Reg(SYSCTL_RCC);
  const kvr_int32u divisor = ((rcc & RCC_SYSDIV_M) >> RCC_SYSDIV_SHIFT) + 1U;
  if ((rcc & RCC_BYPASS) == 0U)
  {
    /* The PLL always goes through the system divider. */
    return PLL_DIVIDER_INPUT_HZ / divisor;
  }
  const kvr_int32u osc = OscillatorHz(rcc);
  return ((rcc & RCC_USESYSDIV) != 0U) ? (osc / divisor) : osc;
}

void SysCtlPeripheralEnable(kvr_int32u peripheral)
{
  SetBits(SYSCTL_RCGC0 + SysCtlPeripheralRegOffset(peripheral), SysCtlPeripheralMask(peripheral));
  /* A few cycles before the peripheral may be touched. */
  SysCtlDelay(1U);
}

void SysCtlPeripheralReset(kvr_int32u peripheral)
{
  const kvr_addr reset = SYSCTL_SRCR0 + SysCtlPeripheralRegOffset(peripheral);
  SetBits(reset, SysCtlPeripheralMask(peripheral));
  SysCtlDelay(16U);
  ClearBits(reset, SysCtlPeripheralMask(peripheral));
  SysCtlDelay(16U);
}

void SysCtlReset(void)
{
  cm::SetReg(cm::SCB_AIRCR, cm::SCB_AIRCR_VECTKEY | cm::SCB_AIRCR_SYSRESETREQ);
  for (;;)
  {
  }
}
