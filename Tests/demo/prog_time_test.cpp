// The EK-LM3S6965 program's time base: SysTick set up through the register-level routines
// for 1 ms at the program's 50 MHz, with its interrupt, and the counter the handler advances.
#include <gtest/gtest.h>

#include "cortexm.h"
#include "host_sim.h"
#include "ti_host.h"
#include "ti_sysctl.h"
#include "time.h"

namespace {

TEST(ProgTime, SysTickInterruptEveryMillisecondAtFiftyMegahertz)
{
  host::ResetCore();
  host::ti::ResetPeripherals();
  SysCtlClockSet(SYSCTL_SYSDIV_4 | SYSCTL_USE_PLL | SYSCTL_OSC_MAIN | SYSCTL_XTAL_8MHZ);
  TimerSet(1234U);
  TimerInit();
  EXPECT_EQ(cm::Reg(cm::SYST_RVR), 49999U) << "50 000 clocks per period";
  EXPECT_EQ(cm::Reg(cm::SYST_CSR) & 0x7U, 0x7U) << "enabled, processor clock, interrupt on";
  EXPECT_EQ(TimerGet(), 0U) << "counting starts at 0";
  for (int i = 0; i < 3; ++i) TimerISRHandler();
  EXPECT_EQ(TimerGet(), 3U);
}

TEST(ProgTime, CounterWrapsToZero)
{
  TimerSet(0xFFFFFFFFU);
  TimerISRHandler();
  EXPECT_EQ(TimerGet(), 0U);
}

}  // namespace
