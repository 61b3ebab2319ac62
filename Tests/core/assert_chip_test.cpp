// On the chip a failed assertion never returns and keeps the watchdog served.
#include <gtest/gtest.h>

#include "fake_port.h"

TEST(AssertOnChip, LoopsServingTheWatchdog)
{
  fake::Reset();
  fake::port().cop_service_throw_after = 10000;  // the only way out of the loop
  EXPECT_THROW(AssertFailure("file.cpp", 42U), fake::CopLimit);
  EXPECT_EQ(fake::port().cop_service_count, 10001);
}
