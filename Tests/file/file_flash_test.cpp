// File updates into the simulated flash of the Olimex STM32-P405 (its STM32F4 port and the
// shared write-block engine), from S-record files made by objcopy on a FAT volume made by
// mkfs.vfat: the new program is in flash, sealed and started; a copy cut short leaves the
// program that was there untouched and startable.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "board_side.h"
#include "boot.h"
#include "fat_image.h"
#include "file_hooks.h"
#include "host_disk.h"
#include "host_sim.h"
#include "kvr_mem.h"
#include "nor_flash.h"
#include "reg_family.h"
#include "stm32_com.h"
#include "stm32_board_fakes.h"
#include "stm32_sim.h"

namespace {

constexpr kvr_addr kBase = 0x08008000U;
constexpr kvr_int32u kChecksumOffset = 0x188U;
constexpr kvr_addr kEntry = 0x08008199U;

// A user program: initial stack pointer, entry address, then its body.
std::string Program(std::size_t size, unsigned seed)
{
  std::string p = e2e::Bin(size, seed);
  const kvr_int32u words[2] = {0x20020000U, kEntry};
  for (int w = 0; w < 2; ++w) {
    for (int i = 0; i < 4; ++i) p[4 * w + i] = static_cast<char>(words[w] >> (8 * i));
  }
  return p;
}

class P405FileUpdate : public testing::Test {
 protected:
  void SetUp() override
  {
    host::UnmapAll();
    host::ResetCore();
    flash_ = std::make_unique<host::NorFlash>(host::stm32::ChipFlash(1024), "flash");
    host::stm32::Install(flash_.get(), 1024);
    // The start of the program looks at the serial transport's USART (here never enabled).
    host::stm32::InstallFamilyUsart(stm32UsartPort.usart_base[BOOT_COM_RS232_CHANNEL_INDEX]);
    fakes::Reset();
    NvmInit();
    dir_ = fatimg::WorkDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    img_ = fatimg::Make(dir_, 16, true);
  }
  void TearDown() override
  {
    host::DiskDetach();
    host::UnmapAll();
    flash_.reset();
  }

  // Copies the file to the card and runs the update; answers the entry that was started.
  std::optional<kvr_addr> Update(const std::string &srec_file)
  {
    e2e::echo.clear();
    fatimg::Copy(img_, srec_file, firmwareFilename);
    EXPECT_TRUE(host::DiskAttachFile(img_.path));
    FileInit();
    std::optional<kvr_addr> started;
    EXPECT_EQ(KVR_TRUE, FileHandleFirmwareUpdateRequest());
    try {
      for (int i = 0; i < 100000 && FileIsIdle() == KVR_FALSE; ++i) FileTask();
    } catch (const host::ProgramStarted &p) {
      started = p.entry;
    }
    host::DiskDetach();
    return started;
  }

  bool FlashHolds(kvr_addr base, const std::string &bytes)
  {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const kvr_addr a = static_cast<kvr_addr>(base + i);
      if (a >= kBase + kChecksumOffset && a < kBase + kChecksumOffset + 4U) continue;   // the signature
      if (flash_->At(a) != static_cast<kvr_int8u>(bytes[i])) return false;
    }
    return true;
  }

  std::unique_ptr<host::NorFlash> flash_;
  std::string dir_;
  fatimg::Image img_;
};

TEST_F(P405FileUpdate, NewProgramIsProgrammedSealedAndStarted)
{
  const std::string app = Program(40000, 1);   // across two 16 KB sectors into the 64 KB one
  const std::string tail = e2e::Bin(3000, 2);
  const std::string srec = e2e::MakeSrec(dir_, {{kBase, app}, {0x08040000U, tail}}, "srec_cat");
  const std::optional<kvr_addr> started = Update(srec);
  ASSERT_TRUE(started.has_value()) << e2e::echo;
  EXPECT_EQ(kEntry, *started);
  EXPECT_TRUE(FlashHolds(kBase, app));
  EXPECT_TRUE(FlashHolds(0x08040000U, tail));
  EXPECT_EQ(KVR_TRUE, NvmVerifyChecksum());
}

TEST_F(P405FileUpdate, CopyCutShortLeavesTheOldProgramStartable)
{
  const std::string old_app = Program(20000, 3);
  ASSERT_TRUE(Update(e2e::MakeSrec(dir_, {{kBase, old_app}}, "")).has_value());

  const std::string new_srec = fatimg::ReadFile(e2e::MakeSrec(dir_, {{kBase, Program(20000, 4)}}, ""));
  const std::string cut = dir_ + "/cut.srec";
  fatimg::WriteFile(cut, new_srec.substr(0, new_srec.find('\n', new_srec.size() * 2 / 3) + 1));
  EXPECT_FALSE(Update(cut).has_value());
  EXPECT_NE(std::string::npos, e2e::echo.find("ERROR\n\r"));
  EXPECT_TRUE(FlashHolds(kBase, old_app)) << "nothing of the incomplete file reached the flash";
  EXPECT_EQ(KVR_TRUE, NvmVerifyChecksum());
}

TEST_F(P405FileUpdate, RecordOutsideTheUserAreaFailsTheEraseAndStartsNothing)
{
  const std::string srec = e2e::MakeSrec(dir_, {{0x08000000U, e2e::Bin(64, 5)}}, "");   // the bootloader's own flash
  EXPECT_FALSE(Update(srec).has_value());
  EXPECT_NE(std::string::npos, e2e::echo.find("Erasing 64 bytes from memory at 0x08000000...ERROR\n\r"));
  EXPECT_EQ(KVR_FALSE, NvmVerifyChecksum());
}

// Power lost at any flash operation of the update: the half-written program never counts as
// valid, the firmware file stays on the card, and the update at the next reset completes.
TEST_F(P405FileUpdate, PowerCutDuringTheUpdateIsRepairedByTheNextReset)
{
  const std::string app = Program(40000, 6);
  const std::string srec = e2e::MakeSrec(dir_, {{kBase, app}}, "");
  ASSERT_TRUE(Update(srec).has_value());
  const std::uint64_t total = flash_->Operations();
  ASSERT_GT(total, 10u);
  for (const std::uint64_t n : {std::uint64_t{0}, total / 3, total / 2, total - 2, total - 1}) {
    for (const bool torn : {false, true}) {
      flash_->EraseAll();
      flash_->ResetCounter();
      flash_->CutAfter(n, torn);
      bool cut = false;
      try {
        (void)Update(srec);
      } catch (const host::PowerCut &) {
        cut = true;
      }
      host::DiskDetach();
      ASSERT_TRUE(cut) << "cut after " << n;
      flash_->ClearFaults();
      NvmInit();
      EXPECT_EQ(KVR_FALSE, NvmVerifyChecksum()) << "cut after " << n << (torn ? ", torn" : "");
      bool still_there = false;
      fatimg::Type(img_, firmwareFilename, &still_there);
      EXPECT_TRUE(still_there) << "cut after " << n;
      const std::optional<kvr_addr> started = Update(srec);
      EXPECT_TRUE(started.has_value()) << "next reset, cut after " << n << (torn ? ", torn" : "");
      EXPECT_TRUE(FlashHolds(kBase, app));
    }
  }
}

}  // namespace
