// The register-level TI flash routines against the flash controller model over the NOR
// flash: the key, the command sequence, access errors from protected blocks, and power cuts.
#include <gtest/gtest.h>

#include <memory>

#include "host_sim.h"
#include "nor_flash.h"
#include "ti_flash.h"
#include "ti_host.h"
#include "ti_hw.h"

namespace {

class Lm3sFlashRegs : public ::testing::Test {
 protected:
  void SetUp() override
  {
    host::UnmapAll();
    host::ResetCore();
    host::ti::ResetPeripherals();
    flash_ = std::make_unique<host::NorFlash>(
        host::NorFlash::Geometry{0x0U, host::NorFlash::Uniform(256U, 0x400U), 4U, 0xFFU});
    host::ti::SetFlash(flash_.get());
  }
  void TearDown() override
  {
    host::ti::SetFlash(nullptr);
    flash_.reset();
    host::UnmapAll();
  }
  std::unique_ptr<host::NorFlash> flash_;
};

TEST_F(Lm3sFlashRegs, ProgramsWordsAndErasesOneKilobyteBlocks)
{
  static const kvr_int32u words[3] = {0x11223344U, 0xA5A5A5A5U, 0U};
  EXPECT_EQ(FlashProgram(words, 0x8400U, sizeof words), 0);
  EXPECT_EQ(MemRead32(0x8404U), 0xA5A5A5A5U);
  EXPECT_EQ(flash_->Operations(), 3U) << "one operation per word";
  EXPECT_NE(MemRead32(ti::FLASH_FCRIS) & ti::FLASH_FCRIS_PRIS, 0U) << "completion flagged";
  EXPECT_EQ(FlashClear(0x8400U), 0);
  EXPECT_TRUE(flash_->IsErased(0x8400U, 0x400U));
  EXPECT_EQ(flash_->Operations(), 4U);
}

TEST_F(Lm3sFlashRegs, CommandWithoutTheWriteKeyIsIgnored)
{
  for (kvr_int32u command : {ti::FLASH_FMC_WRITE, ti::FLASH_FMC_ERASE, ti::FLASH_FMC_MERASE}) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(flash_->Program32(0x9000U, 0x12345678U));
    flash_->ResetCounter();
    MemWrite32(ti::FLASH_FMA, 0x9000U);
    MemWrite32(ti::FLASH_FMD, 0U);
    MemWrite32(ti::FLASH_FMC, 0xA4410000U | command);  // one bit off the key
    MemWrite32(ti::FLASH_FMC, command);                // no key at all
    EXPECT_EQ(flash_->Operations(), 0U);
    EXPECT_EQ(MemRead32(0x9000U), 0x12345678U);
    EXPECT_EQ(MemRead32(ti::FLASH_FCRIS) & ti::FLASH_FCRIS_PRIS, 0U) << "nothing completed";
    ASSERT_TRUE(flash_->EraseUnitAt(0x9000U));
  }
}

TEST_F(Lm3sFlashRegs, ProtectedBlockGivesAnAccessErrorAndStaysAsItWas)
{
  // Program protection off for the 2 KB blocks of the bootloader region (0x0000-0x7FFF) and
  // for the one at 0x8800, as a board that commits its protection would have it.
  MemWrite32(ti::SYSCTL_FMPPE0, ~0x0002FFFFU);
  ASSERT_TRUE(flash_->Program32(0x0000U, 0xCAFEF00DU));
  flash_->ResetCounter();
  EXPECT_EQ(FlashClear(0x0000U), -1) << "bootloader page";
  EXPECT_EQ(MemRead32(0x0000U), 0xCAFEF00DU);
  EXPECT_NE(MemRead32(ti::FLASH_FCRIS) & ti::FLASH_FCRIS_ARIS, 0U);
  const kvr_int32u word = 0x5AU;
  EXPECT_EQ(FlashProgram(&word, 0x8800U, 4U), -1) << "protected user block";
  EXPECT_TRUE(flash_->IsErased(0x8800U, 0x800U));
  EXPECT_EQ(flash_->Operations(), 0U) << "no flash operation reached the array";
  // The next command clears the flag first, so an unprotected block works again.
  EXPECT_EQ(FlashProgram(&word, 0x8000U, 4U), 0);
  EXPECT_EQ(MemRead32(ti::FLASH_FCRIS) & ti::FLASH_FCRIS_ARIS, 0U);
  // Protection can be added, never removed by a write.
  MemWrite32(ti::SYSCTL_FMPPE0, ~0U);
  EXPECT_EQ(FlashClear(0x0000U), -1);
}

TEST_F(Lm3sFlashRegs, MisalignedRequestsAreRefusedBeforeTheController)
{
  const kvr_int32u word = 0U;
  EXPECT_EQ(FlashProgram(&word, 0x8002U, 4U), -1);
  EXPECT_EQ(FlashProgram(&word, 0x8000U, 3U), -1);
  EXPECT_EQ(FlashClear(0x8200U), -1);
  EXPECT_EQ(flash_->Operations(), 0U);
}

TEST_F(Lm3sFlashRegs, PowerCutDuringACommandLeavesTheRoutine)
{
  static const kvr_int32u words[2] = {1U, 2U};
  flash_->CutAfter(1U);
  EXPECT_THROW(FlashProgram(words, 0x8000U, sizeof words), host::PowerCut);
  EXPECT_EQ(MemRead32(0x8000U), 1U);
  EXPECT_EQ(MemRead32(0x8004U), 0xFFFFFFFFU) << "the cut operation did nothing";
}

}  // namespace
