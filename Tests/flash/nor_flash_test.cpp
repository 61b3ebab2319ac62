// The simulated NOR flash behaves like the real cells: faults here would hide flash driver bugs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

#include "host_sim.h"
#include "kvr_mem.h"
#include "nor_flash.h"

namespace {

constexpr kvr_addr kBase = 0x08000000U;

host::NorFlash::Geometry MixedSectors()
{
  // Two 16 KiB sectors, then one of 64 KiB: erase units of different sizes.
  return {kBase, {0x4000U, 0x4000U, 0x10000U}, 4U, 0xFFU};
}

class NorFlashTest : public ::testing::Test {
 protected:
  void SetUp() override { host::UnmapAll(); }
};

TEST_F(NorFlashTest, ErasedFlashReadsErasedValueThroughMemoryHelpers)
{
  host::NorFlash f(MixedSectors());
  EXPECT_EQ(f.Size(), 0x18000U);
  EXPECT_EQ(MemRead32(kBase), 0xFFFFFFFFU);
  EXPECT_EQ(MemRead8(kBase + 0x17FFFU), 0xFFU);
  host::NorFlash::Geometry zero{0x00000000U, host::NorFlash::Uniform(4U, 0x400U), 8U, 0x00U};
  host::UnmapAll();
  host::NorFlash z(zero, "zero-erased");
  EXPECT_EQ(MemRead32(0x100U), 0U);
}

TEST_F(NorFlashTest, ProgramOnlyClearsBitsAndReprogrammingFailsReadBack)
{
  host::NorFlash f(MixedSectors());
  ASSERT_TRUE(f.Program32(kBase + 8U, 0x12345678U));
  EXPECT_EQ(MemRead32(kBase + 8U), 0x12345678U);
  // Programming over a programmed unit ANDs the cells and reports the failure.
  EXPECT_FALSE(f.Program32(kBase + 8U, 0x0F0F0F0FU));
  EXPECT_EQ(MemRead32(kBase + 8U), 0x12345678U & 0x0F0F0F0FU);
  // Even writing the same value again is refused: the unit was not erased.
  ASSERT_TRUE(f.Program32(kBase + 12U, 0xAAAAAAAAU));
  EXPECT_FALSE(f.Program32(kBase + 12U, 0xAAAAAAAAU));
}

TEST_F(NorFlashTest, ProgramOutsideOrUnalignedIsRefused)
{
  host::NorFlash f(MixedSectors());
  const kvr_int8u two[2] = {0, 0};
  EXPECT_FALSE(f.Program32(kBase + 2U, 0U));           // not aligned to the program unit
  EXPECT_FALSE(f.Program(kBase, two, 2U));               // not a whole program unit
  EXPECT_FALSE(f.Program32(kBase + 0x18000U, 0U));     // past the end
  EXPECT_FALSE(f.Program32(kBase - 4U, 0U));           // below the base
  EXPECT_FALSE(f.Program32(kBase + 0x17FFEU, 0U));     // runs past the end
  EXPECT_TRUE(f.IsErased(kBase, f.Size()));
}

TEST_F(NorFlashTest, EraseWorksOnRealUnitsOnly)
{
  host::NorFlash f(MixedSectors());
  ASSERT_TRUE(f.Program32(kBase + 0x3FFCU, 0U));
  ASSERT_TRUE(f.Program32(kBase + 0x4000U, 0U));
  ASSERT_TRUE(f.Program32(kBase + 0x17FFCU, 0U));
  EXPECT_FALSE(f.EraseUnitAt(kBase + 0x100U));  // not the start of a unit
  EXPECT_EQ(MemRead32(kBase + 0x3FFCU), 0U);
  ASSERT_TRUE(f.EraseUnitAt(kBase + 0x4000U));
  EXPECT_EQ(MemRead32(kBase + 0x3FFCU), 0U);  // the unit before is untouched
  EXPECT_TRUE(f.IsErased(kBase + 0x4000U, 0x4000U));
  EXPECT_EQ(MemRead32(kBase + 0x17FFCU), 0U);
  ASSERT_TRUE(f.EraseUnit(2U));
  EXPECT_TRUE(f.IsErased(kBase + 0x8000U, 0x10000U));
  EXPECT_EQ(f.UnitIndexOf(kBase + 0x8000U), 2);
  EXPECT_EQ(f.UnitIndexOf(kBase + 0x18000U), -1);
  EXPECT_EQ(f.UnitStart(2U), kBase + 0x8000U);
}

TEST_F(NorFlashTest, FaultAtNthOperationChangesNothing)
{
  host::NorFlash f(MixedSectors());
  f.FailAt(2U);
  EXPECT_TRUE(f.Program32(kBase, 0x11111111U));
  EXPECT_FALSE(f.Program32(kBase + 4U, 0x22222222U));
  EXPECT_TRUE(f.IsErased(kBase + 4U, 4U));
  EXPECT_TRUE(f.Program32(kBase + 8U, 0x33333333U));
  EXPECT_EQ(f.Operations(), 3U);
  f.FailAt(4U);
  EXPECT_FALSE(f.EraseUnit(0U));
  EXPECT_EQ(MemRead32(kBase), 0x11111111U);
}

TEST_F(NorFlashTest, PowerCutStopsBeforeTheNextOperationOrTearsIt)
{
  host::NorFlash f(MixedSectors());
  f.CutAfter(1U);
  EXPECT_TRUE(f.Program32(kBase, 0U));
  EXPECT_THROW(f.Program32(kBase + 4U, 0U), host::PowerCut);
  EXPECT_TRUE(f.IsErased(kBase + 4U, 4U));

  f.ClearFaults();
  const kvr_int8u eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  f.CutAfter(f.Operations(), true);
  EXPECT_THROW(f.Program(kBase + 16U, eight, 8U), host::PowerCut);
  EXPECT_EQ(MemRead32(kBase + 16U), 0x04030201U);  // half the bytes made it
  EXPECT_TRUE(f.IsErased(kBase + 20U, 4U));

  f.ClearFaults();
  ASSERT_TRUE(f.Program32(kBase + 0x3000U, 0x5A5A5A5AU));
  f.CutAfter(f.Operations(), true);
  EXPECT_THROW(f.EraseUnit(0U), host::PowerCut);
  EXPECT_TRUE(f.IsErased(kBase, 0x2000U));
  EXPECT_EQ(MemRead32(kBase + 0x3000U), 0x5A5A5A5AU);  // the second half of the sector was never erased
}

TEST_F(NorFlashTest, TornPowerCutOnARefusedOrFailingOperationStillCutsThePower)
{
  host::NorFlash f(MixedSectors());
  const kvr_int8u two[2] = {0, 0};
  struct Case {
    const char *what;
    std::function<void()> op;
  };
  const Case cases[] = {
      {"program past the end", [&] { (void)f.Program32(kBase + 0x18000U, 0U); }},
      {"program not a whole unit", [&] { (void)f.Program(kBase, two, 2U); }},
      {"erase of an address inside a unit", [&] { (void)f.EraseUnitAt(kBase + 0x100U); }},
      {"erase of a unit that does not exist", [&] { (void)f.EraseUnit(7U); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    f.ClearFaults();
    f.CutAfter(f.Operations(), true);
    EXPECT_THROW(c.op(), host::PowerCut);
  }
  // The operation chosen to fail is cut as well when the power goes during it.
  f.ClearFaults();
  f.FailAt(f.Operations() + 1U);
  f.CutAfter(f.Operations(), true);
  EXPECT_THROW((void)f.Program32(kBase, 0U), host::PowerCut);
  EXPECT_TRUE(f.IsErased(kBase, f.Size()));
}

TEST_F(NorFlashTest, BackingFileIsCreatedErasedAndFollowsEveryOperation)
{
  // Named after the process, so test runs side by side never share the file.
  const std::string path = ::testing::TempDir() + "nor_flash_backing_" + std::to_string(getpid()) + ".bin";
  std::remove(path.c_str());
  {
    host::NorFlash f(MixedSectors());
    ASSERT_TRUE(f.AttachFile(path));
    ASSERT_TRUE(f.Program32(kBase + 0x4000U, 0xCAFEF00DU));
    std::ifstream in(path, std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 0x18000U);
    EXPECT_EQ(static_cast<kvr_int8u>(file[0x4000]), 0x0DU);
    EXPECT_EQ(static_cast<kvr_int8u>(file[0]), 0xFFU);
  }
  host::NorFlash again(MixedSectors());
  ASSERT_TRUE(again.AttachFile(path));
  EXPECT_EQ(MemRead32(kBase + 0x4000U), 0xCAFEF00DU);
  host::UnmapAll();
  host::NorFlash smaller({kBase, {0x4000U}, 4U, 0xFFU});
  std::string error;
  EXPECT_FALSE(smaller.AttachFile(path, &error));
  EXPECT_NE(error.find("bytes"), std::string::npos);
  std::remove(path.c_str());
}

}  // namespace
