// The EK-LM3S6965 board hooks over the real disk layer and file system, on FAT images made
// by mkfs.vfat and mcopy behind the SD card model: the update request, the update log with
// its echo on UART0, deleting or keeping the firmware file, and the start veto.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "boot.h"
#include "fake_cop.h"
#include "test_clock.h"
#include "ff.h"
#include "file_hooks.h"
#include "ti_gpio.h"
#include "ti_host.h"
#include "ti_hw.h"
#include "ti_sysctl.h"
#include "ti_uart.h"
#include "diskio.h"

namespace {

std::string Shell(const std::string &cmd)
{
  std::string out;
  FILE *p = popen(cmd.c_str(), "r");
  char buf[4096];
  for (size_t n; p != nullptr && (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  if (p != nullptr) pclose(p);
  return out;
}

class BoardHooks : public ::testing::Test {
 protected:
  void SetUp() override
  {
    host::ti::ResetPeripherals();
    fake_cop::Reset();
    test_clock::Start(1U);  // a millisecond passes at every poll of the timer
    SysCtlClockSet(SYSCTL_SYSDIV_4 | SYSCTL_USE_PLL | SYSCTL_OSC_MAIN | SYSCTL_XTAL_8MHZ);
    // UART0 as the serial transport leaves it: the log echo goes out there.
    UARTConfigSetExpClk(ti::UART0_BASE, SysCtlClockGet(), 57600U, UART_CONFIG_WLEN_8);
    ASSERT_EQ(disk_initialize(0), STA_NOINIT);  // no card yet: the drive starts over
    dir_ = ::testing::TempDir() + "hooks_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    Shell("rm -rf " + dir_ + " && mkdir -p " + dir_);
    image_ = dir_ + "/sd.img";
    ASSERT_EQ(std::system(("mkfs.vfat -C " + image_ + " 4096 >/dev/null").c_str()), 0);
  }
  // The volume is released with its test, so the next one never reaches a freed work area.
  void TearDown() override { f_mount(nullptr, "0:", 0); }
  void AddFile(const std::string &name, const std::string &content)
  {
    const std::string local = dir_ + "/content";
    std::ofstream(local, std::ios::binary) << content;
    ASSERT_EQ(std::system(("mcopy -o -i " + image_ + " " + local + " ::" + name).c_str()), 0);
  }
  void Insert()
  {
    card_ = std::make_unique<host::SdCardModel>(host::SdCardModel::FromFile(image_));
    host::ti::Ssi0().card = card_.get();
    ASSERT_EQ(f_mount(&fs_, "0:", 0), FR_OK);
  }
  std::string CardFile(const std::string &name) { return Shell("mtype -i " + image_ + " ::" + name + " 2>/dev/null"); }
  bool CardHas(const std::string &name)
  {
    return std::system(("mdir -i " + image_ + " ::" + name + " >/dev/null 2>&1").c_str()) == 0;
  }
  std::string Echo() const
  {
    const auto &tx = host::ti::Uart0().tx;
    return std::string(tx.begin(), tx.end());
  }

  std::string dir_, image_;
  std::unique_ptr<host::SdCardModel> card_;
  FATFS fs_{};
};

TEST_F(BoardHooks, UpdateRequestedOnlyForANonEmptyFile)
{
  Insert();
  EXPECT_EQ(FileIsFirmwareUpdateRequestedHook(), KVR_FALSE) << "no file";
  AddFile("userapp_ek_lm3s6965.srec", "");
  Insert();
  EXPECT_EQ(FileIsFirmwareUpdateRequestedHook(), KVR_FALSE) << "empty file";
  AddFile("userapp_ek_lm3s6965.srec", "S00600004844521B\n");
  Insert();
  EXPECT_EQ(FileIsFirmwareUpdateRequestedHook(), KVR_TRUE);
  EXPECT_STREQ(FileGetFirmwareFilenameHook(), "/userapp_ek_lm3s6965.srec");
}

TEST_F(BoardHooks, DirectoryNamedLikeTheFirmwareFileIsNoRequest)
{
  ASSERT_EQ(std::system(("mmd -i " + image_ + " ::userapp_ek_lm3s6965.srec").c_str()), 0);
  Insert();
  EXPECT_EQ(FileIsFirmwareUpdateRequestedHook(), KVR_FALSE);
}

TEST_F(BoardHooks, NoCardIsNoRequest)
{
  ASSERT_EQ(f_mount(&fs_, "0:", 0), FR_OK);
  EXPECT_EQ(FileIsFirmwareUpdateRequestedHook(), KVR_FALSE);
}

TEST_F(BoardHooks, CompletedUpdateLeavesItsLogAndDeletesTheFile)
{
  AddFile("bootlog.txt", "an older, longer log that must not survive\r\n");
  AddFile("userapp_ek_lm3s6965.srec", "S00600004844521B\n");
  Insert();
  FileFirmwareUpdateStartedHook();
  static kvr_char first[] = "Firmware update request detected\n\r";
  static kvr_char second[] = "Firmware update successfully completed\n\r";
  FileFirmwareUpdateLogHook(first);
  FileFirmwareUpdateLogHook(second);
  FileFirmwareUpdateCompletedHook();
  EXPECT_EQ(CardFile("bootlog.txt"),
            "Firmware update request detected\r\n\rFirmware update successfully completed\r\n\r");
  EXPECT_EQ(Echo(), std::string(first) + second) << "echo without translation";
  EXPECT_FALSE(CardHas("userapp_ek_lm3s6965.srec"));
  EXPECT_EQ(Shell("fsck.fat -n " + image_ + " >/dev/null 2>&1; echo $?"), "0\n");
}

TEST_F(BoardHooks, FailedUpdateClosesTheLogAndKeepsTheFile)
{
  AddFile("userapp_ek_lm3s6965.srec", "S00600004844521B\n");
  Insert();
  FileFirmwareUpdateStartedHook();
  static kvr_char text[] = "Writing program checksum...ERROR\n\r";
  FileFirmwareUpdateLogHook(text);
  FileFirmwareUpdateErrorHook(7);
  static kvr_char late[] = "late\n\r";
  FileFirmwareUpdateLogHook(late);  // after the error nothing reaches the file
  EXPECT_EQ(CardFile("bootlog.txt"), "Writing program checksum...ERROR\r\n\r");
  EXPECT_TRUE(CardHas("userapp_ek_lm3s6965.srec"));
}

TEST_F(BoardHooks, WithoutACardTheLogIsOnlyEchoed)
{
  ASSERT_EQ(f_mount(&fs_, "0:", 0), FR_OK);
  FileFirmwareUpdateStartedHook();
  static kvr_char text[] = "Opening firmware file for reading...ERROR\n\r";
  FileFirmwareUpdateLogHook(text);
  FileFirmwareUpdateErrorHook(1);
  EXPECT_EQ(Echo(), text);
}

TEST_F(BoardHooks, SelectButtonPressedKeepsTheBootloader)
{
  GPIODirModeSet(0x40025000U, 0x02U, 0U);
  host::ti::Gpio().input[5] = 0xFDU;  // PF1 low
  EXPECT_EQ(CpuUserProgramStartHook(), KVR_FALSE);
  host::ti::Gpio().input[5] = 0xFFU;
  EXPECT_EQ(CpuUserProgramStartHook(), KVR_TRUE);
}

}  // namespace
