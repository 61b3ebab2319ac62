// The LM3S SysTick time base on the simulated core clock: one millisecond per 50 000
// cycles, at most one step per poll, stopped by TimerReset.
#include <gtest/gtest.h>

#include "boot.h"
#include "cortexm.h"
#include "host_sim.h"

namespace {

class Lm3sTimer : public ::testing::Test {
 protected:
  void SetUp() override
  {
    host::ResetCore();
    host::SetCoreClockHz(50000000U);
    TimerInit();
  }
};

TEST_F(Lm3sTimer, ReloadGivesOneMillisecondAtFiftyMegahertz)
{
  EXPECT_EQ(cm::Reg(cm::SYST_RVR), 49999U);
  EXPECT_EQ(cm::Reg(cm::SYST_CSR) & 0x7U, 0x5U) << "enabled, processor clock, no interrupt";
  EXPECT_EQ(TimerGet(), 0U);
  host::AdvanceUs(999);
  EXPECT_EQ(TimerGet(), 0U);
  host::AdvanceUs(2);
  EXPECT_EQ(TimerGet(), 1U);
}

TEST_F(Lm3sTimer, AtMostOneStepPerPoll)
{
  for (kvr_int32u i = 1; i <= 5; ++i) {
    host::AdvanceMs(2);
    EXPECT_EQ(TimerGet(), i) << "a poll every 2 ms counts one millisecond";
  }
}

TEST_F(Lm3sTimer, ResetStopsTheCounter)
{
  TimerReset();
  EXPECT_EQ(cm::Reg(cm::SYST_CSR), 0U);
  host::AdvanceMs(5);
  EXPECT_EQ(TimerGet(), 0U);
}

}  // namespace
