// The host memory helpers and the simulated SysTick.
#include <gtest/gtest.h>

#include "cortexm.h"
#include "host_sim.h"
#include "kvr_mem.h"

namespace {

kvr_int8u flash[0x1000];
kvr_int8u plain[16];

class HostMem : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // Regions must be cleared first: mapping flash again over the previous test's region would be
    // refused as an overlap.
    host::UnmapAll();
    host::ResetCore();
    host::MapMemory(0x08000000U, sizeof flash, flash, "flash");
  }
};

TEST_F(HostMem, SimulatedAddressesReachTheirBuffer)
{
  // Stored little-endian, the bytes from offset 0x10 are 44 33 22 11. The halfword at 0x12 is
  // therefore 0x1122, and the word at 0x11 takes 33 22 11 plus the untouched zero at 0x14, giving
  // 0x00112233.
  MemWrite32(0x08000010U, 0x11223344U);
  EXPECT_EQ(flash[0x10], 0x44);
  EXPECT_EQ(flash[0x13], 0x11);
  EXPECT_EQ(MemRead16(0x08000012U), 0x1122);
  EXPECT_EQ(MemReadUnaligned32(0x08000011U), 0x00112233U);
}

TEST_F(HostMem, OtherAddressesPassThrough)
{
  // The buffer lies in no mapped region, so its own host address is used; that address must be
  // below 4 GiB.
  const kvr_addr a = MemAddrOf(plain);
  MemWrite8(a + 3U, 0x5A);
  EXPECT_EQ(plain[3], 0x5A);
  EXPECT_EQ(MemRead8(a + 3U), 0x5A);
}

TEST_F(HostMem, AccessRunningPastARegionIsRefused)
{
  // Starts inside the region, but offset 0xFFE plus 4 bytes ends at 0x1002, two past its size.
  EXPECT_DEATH(MemRead32(0x08000FFEU), "past the end");
}

TEST_F(HostMem, OverlappingRegionsAreRefused)
{
  static kvr_int8u other[0x100];
  EXPECT_DEATH(host::MapMemory(0x08000F00U, sizeof other, other, "other"), "overlap");
}

TEST_F(HostMem, AddressAbove4GiBIsRefused)
{
  int on_stack_of_a_64bit_host = 0;
  const auto raw = reinterpret_cast<std::uintptr_t>(&on_stack_of_a_64bit_host);
  if (raw <= 0xFFFFFFFFULL) GTEST_SKIP() << "stack lies below 4 GiB here";
  EXPECT_DEATH(MemAddrOf(&on_stack_of_a_64bit_host), "above 4 GiB");
}

TEST_F(HostMem, SysTickCountFlagMeansAPeriodElapsedSinceLastRead)
{
  host::SetCoreClockHz(48000000U);
  // The counter runs from the reload value down through 0, so a period is reload + 1 cycles: 48000
  // at 48 MHz.
  cm::SetReg(cm::SYST_RVR, 48000U - 1U);  // 1 ms
  cm::SetReg(cm::SYST_CVR, 0U);
  cm::SetReg(cm::SYST_CSR, cm::SYST_CSR_ENABLE | cm::SYST_CSR_CLKSOURCE);

  EXPECT_EQ(cm::Reg(cm::SYST_CSR) & cm::SYST_CSR_COUNTFLAG, 0U);
  host::AdvanceUs(999);
  EXPECT_EQ(cm::Reg(cm::SYST_CSR) & cm::SYST_CSR_COUNTFLAG, 0U);
  host::AdvanceUs(1);
  EXPECT_NE(cm::Reg(cm::SYST_CSR) & cm::SYST_CSR_COUNTFLAG, 0U);
  EXPECT_EQ(cm::Reg(cm::SYST_CSR) & cm::SYST_CSR_COUNTFLAG, 0U) << "reading clears the flag";
  host::AdvanceMs(5);  // several periods still report one flag
  EXPECT_NE(cm::Reg(cm::SYST_CSR) & cm::SYST_CSR_COUNTFLAG, 0U);
  EXPECT_EQ(cm::Reg(cm::SYST_CSR) & cm::SYST_CSR_COUNTFLAG, 0U);
}

TEST_F(HostMem, EntryCallAndResetLeaveTheRun)
{
  // Both actions leave by exception because control would not come back on the chip; the vector
  // table write below returns normally.
  EXPECT_THROW(CmCallEntry(0x08000101U), host::ProgramStarted);
  EXPECT_THROW(cm::SetReg(cm::SCB_AIRCR, cm::SCB_AIRCR_VECTKEY | cm::SCB_AIRCR_SYSRESETREQ), host::SystemReset);
  cm::SetReg(cm::SCB_VTOR, 0x08004000U);
  EXPECT_EQ(host::VectorTableOffset(), 0x08004000U);
}

}  // namespace
