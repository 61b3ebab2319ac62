// BootInit and BootTask drive the modules in the fixed order, for each configuration.
#include <gtest/gtest.h>

#include <sstream>

#include "fake_port.h"
#include "host_sim.h"

namespace {

// Names are joined by a bare comma, so the EXPECTED_ strings must contain no spaces; an empty list
// gives an empty string.
std::string Joined(const std::vector<std::string> &calls)
{
  std::ostringstream s;
  for (size_t i = 0; i < calls.size(); ++i) s << (i ? "," : "") << calls[i];
  return s.str();
}

class Boot : public ::testing::Test {
 protected:
  void SetUp() override { fake::Reset(); host::ResetCore(); }
};

TEST_F(Boot, InitCallsModulesInOrder)
{
  BootInit();
  EXPECT_EQ(Joined(fake::port().calls), EXPECTED_INIT);
  EXPECT_TRUE(host::IrqMasked()) << "interrupts stay masked after CpuInit";
}

TEST_F(Boot, TaskCallsModulesInOrderOnEveryPass)
{
  BootInit();
  for (int pass = 0; pass < 3; ++pass) {
    // Drops the names recorded by BootInit or the previous pass; otherwise the joined string would
    // grow and no longer equal one pass.
    fake::port().calls.clear();
    BootTask();
    EXPECT_EQ(Joined(fake::port().calls), EXPECTED_TASK) << "pass " << pass;
  }
}

TEST_F(Boot, DerivedPacketSizes)
{
  EXPECT_EQ(BOOT_COM_RX_MAX_DATA, EXPECTED_RX_MAX);
  EXPECT_EQ(BOOT_COM_TX_MAX_DATA, EXPECTED_TX_MAX);
}

TEST_F(Boot, CoreVersion)
{
#if (BOOT_CORE_VERSION_1_4_0 > 0)
  // The third version part has a different macro name in each branch; the digits combine as 1 *
  // 100 + 4 * 10 + 0 = 140.
  EXPECT_EQ(BOOT_VERSION_CORE_MAIN * 100 + BOOT_VERSION_CORE_MINOR * 10 + BOOT_VERSION_CORE_BUILD, 140U);
#else
  EXPECT_EQ(BOOT_VERSION_CORE_MAIN * 100 + BOOT_VERSION_CORE_MINOR * 10 + BOOT_VERSION_CORE_PATCH, 190U);
#endif
}

}  // namespace
