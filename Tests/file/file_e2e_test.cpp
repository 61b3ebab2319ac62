// Whole updates from S-record files made by objcopy and srec_cat, on FAT volumes made by
// mkfs.vfat and mcopy, through the boards' shared file hooks: the programmed bytes equal the
// binary, the log file and the deletion of the firmware file are what mtype, mdir and
// fsck.fat find afterwards.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "board_side.h"
#include "boot.h"
#include "fake_port.h"
#include "fat_image.h"
#include "file_hooks.h"
#include "host_disk.h"
#include "host_sim.h"

namespace {

using e2e::Bin;
using e2e::echo;
using e2e::Hex;
using e2e::WithCrLf;

// Drives the file module from an S-record file on a FAT image to the recorded flash calls. A
// Fixture names the volume and the address ranges; SetUp makes the image and the S-record file,
// the test copies that file or a cut version of it onto the image, and RunUpdate attaches the disk
// and steps FileTask until idle. The results are then read from the fake port, the collected echo
// and, with the disk detached, the image itself. UpdateRequest checks only whether an update is
// asked for.
struct Region {
  kvr_addr base;
  std::size_t size;
};

struct Fixture {
  const char *name;
  int fat;
  bool partitioned;
  std::vector<Region> regions;
  std::string tool;        // how the S-record file is made from the binaries
  bool crlf = false;       // line ends converted to CR LF, as a copy from a PC may have
};

void PrintTo(const Fixture &f, std::ostream *os) { *os << f.name; }

class FileUpdateFromImage : public testing::TestWithParam<Fixture> {
 protected:
  void SetUp() override
  {
    fake::Reset();
    // The echo is global and would otherwise still hold the texts of the test before.
    echo.clear();
    const auto *info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->name());
    for (char &c : name) c = (c == '/') ? '_' : c;
    dir_ = fatimg::WorkDir(name);
    img_ = fatimg::Make(dir_, GetParam().fat, GetParam().partitioned);
    // Needs dir_, where the binaries and the S-record file are written.
    srec_ = MakeSrec(GetParam());
  }
  void TearDown() override { host::DiskDetach(); }

  std::string MakeSrec(const Fixture &f)
  {
    std::vector<e2e::Part> parts;
    for (std::size_t i = 0; i < f.regions.size(); ++i) {
      // The seed is the region's index plus 1. The test computes its expected bytes with the same
      // seeds, so the two must change together.
      parts.push_back({f.regions[i].base, Bin(f.regions[i].size, static_cast<unsigned>(i + 1))});
    }
    return e2e::MakeSrec(dir_, parts, f.tool, f.crlf);
  }

  // Inserts the card, starts the bootloader's file module and runs an update to its end.
  void RunUpdate()
  {
    ASSERT_TRUE(host::DiskAttachFile(img_.path));
    FileInit();
    ASSERT_EQ(KVR_TRUE, FileHandleFirmwareUpdateRequest()) << "the firmware file is on the card";
    // The bound turns an update that never ends into a failed test instead of an endless loop.
    for (int i = 0; i < 200000 && FileIsIdle() == KVR_FALSE; ++i) FileTask();
    ASSERT_EQ(KVR_TRUE, FileIsIdle());
    // Detached here so that the host tools can read the image after the update.
    host::DiskDetach();
  }

  // The user program area as the write calls left it.
  std::map<kvr_addr, kvr_int8u> Programmed()
  {
    // Keyed by address: a later write to the same place wins, and addresses never written stay
    // absent, so a stray byte outside the regions makes the comparison fail.
    std::map<kvr_addr, kvr_int8u> mem;
    for (const fake::NvmWriteCall &w : fake::port().nvm_writes) {
      for (std::size_t i = 0; i < w.data.size(); ++i) mem[static_cast<kvr_addr>(w.addr + i)] = w.data[i];
    }
    return mem;
  }

  std::string dir_;
  fatimg::Image img_;
  std::string srec_;
};

TEST_P(FileUpdateFromImage, ProgramsTheBinaryLogsAndDeletesTheFile)
{
  fatimg::Copy(img_, srec_, firmwareFilename);
  RunUpdate();

  std::map<kvr_addr, kvr_int8u> expected;
  for (std::size_t r = 0; r < GetParam().regions.size(); ++r) {
    const std::string bin = Bin(GetParam().regions[r].size, static_cast<unsigned>(r + 1));
    for (std::size_t i = 0; i < bin.size(); ++i) {
      expected[static_cast<kvr_addr>(GetParam().regions[r].base + i)] = static_cast<kvr_int8u>(bin[i]);
    }
  }
  EXPECT_EQ(expected, Programmed());
  // One erase for each region, with its exact base and size: the ranges 0x08008000 with 4000 bytes
  // and 0x08010000 with 1500 bytes must not be joined across the gap.
  ASSERT_EQ(GetParam().regions.size(), fake::port().nvm_erases.size());
  for (std::size_t r = 0; r < GetParam().regions.size(); ++r) {
    EXPECT_EQ(GetParam().regions[r].base, fake::port().nvm_erases[r].first);
    EXPECT_EQ(GetParam().regions[r].size, fake::port().nvm_erases[r].second);
  }
  EXPECT_EQ(1u, fake::CallsOf({"NvmDone"}).size());
  EXPECT_EQ(1u, fake::CallsOf({"CpuStartUserProgram"}).size());

  // The end of the echo also fixes the order: checksum, closing the file, then the success
  // message.
  const std::string tail = "Writing program checksum...OK\n\rClosing firmware file\n\r"
                           "Firmware update successfully completed\n\r";
  ASSERT_GE(echo.size(), tail.size());
  EXPECT_EQ(tail, echo.substr(echo.size() - tail.size()));
  bool ok = false;
  EXPECT_EQ(WithCrLf(echo), fatimg::Type(img_, "/bootlog.txt", &ok)) << "the log holds every text, LF as CR LF";
  EXPECT_TRUE(ok);
  fatimg::Type(img_, firmwareFilename, &ok);
  EXPECT_FALSE(ok) << "the firmware file is deleted after the update";
  std::string report;
  EXPECT_TRUE(fatimg::Fsck(img_, &report)) << report;
}

TEST_P(FileUpdateFromImage, CopyCutShortIsNeverProgrammedAndStaysOnTheCard)
{
  // Cut after about half of the lines, at a line end: a plausible file without its end.
  const std::string full = fatimg::ReadFile(srec_);
  // The search starts in the middle and the + 1 keeps the LF, so the last line is whole and only
  // the records after it are absent.
  std::size_t cut = full.find('\n', full.size() / 2) + 1;
  const std::string cut_file = dir_ + "/cut.srec";
  fatimg::WriteFile(cut_file, full.substr(0, cut));
  fatimg::Copy(img_, cut_file, firmwareFilename);
  RunUpdate();

  EXPECT_TRUE(fake::port().nvm_writes.empty()) << "nothing of an incomplete file is programmed";
  EXPECT_TRUE(fake::CallsOf({"NvmDone", "CpuStartUserProgram"}).empty());
  // The update has to stop in the pass that looks for erase blocks, before anything is written.
  const std::string tail = "Parsing firmware file to detect erase blocks...ERROR\n\r";
  ASSERT_GE(echo.size(), tail.size());
  EXPECT_EQ(tail, echo.substr(echo.size() - tail.size()));
  bool ok = false;
  EXPECT_EQ(WithCrLf(echo), fatimg::Type(img_, "/bootlog.txt", &ok));
  EXPECT_EQ(full.substr(0, cut), fatimg::Type(img_, firmwareFilename, &ok)) << "the file stays for the next try";
  EXPECT_TRUE(ok);
  std::string report;
  EXPECT_TRUE(fatimg::Fsck(img_, &report)) << report;
}

// objcopy picks the record type by address: data from 0x00001000 fits the 16 bits of S1,
// 0x00020000 needs the 24 bits of S2 and 0x08008000 the 32 bits of S3.
INSTANTIATE_TEST_SUITE_P(
    Tools, FileUpdateFromImage,
    testing::Values(Fixture{"S1_objcopy_on_FAT12", 12, false, {{0x00001000, 5000}}, "--srec-len=32"},
                    Fixture{"S2_objcopy_on_FAT16", 16, false, {{0x00020000, 7000}}, ""},
                    Fixture{"S3_objcopy_on_FAT32", 32, false, {{0x08008000, 9000}}, ""},
                    Fixture{"S3_objcopy_CRLF_on_partitioned_FAT12", 12, true, {{0x08008000, 3000}}, "--srec-forceS3", true},
                    Fixture{"two_ranges_srec_cat_on_partitioned_FAT32", 32, true,
                            {{0x08008000, 4000}, {0x08010000, 1500}}, "srec_cat"},
                    Fixture{"two_ranges_srec_cat_on_partitioned_FAT16", 16, true,
                            {{0x00004000, 600}, {0x00008000, 700}}, "srec_cat"}),
    [](const testing::TestParamInfo<Fixture> &i) { return std::string(i.param.name); });

class UpdateRequest : public testing::Test {
 protected:
  void SetUp() override
  {
    fake::Reset();
    dir_ = fatimg::WorkDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    img_ = fatimg::Make(dir_, 16, false);
  }
  void TearDown() override { host::DiskDetach(); }
  // Attaches the image afresh and detaches it again for each question, so the test can alter the
  // image with host tools between the calls.
  kvr_bool Requested()
  {
    if (host::DiskAttachFile(img_.path)) {
      FileInit();
    }
    const kvr_bool r = FileHandleFirmwareUpdateRequest();
    host::DiskDetach();
    return r;
  }
  std::string dir_;
  fatimg::Image img_;
};

// The steps build on one another on the same image: no file, then an empty one, then a folder.
TEST_F(UpdateRequest, EmptyFileFolderOrMissingCardIsNoRequest)
{
  EXPECT_EQ(KVR_FALSE, Requested()) << "no file";
  fatimg::WriteFile(dir_ + "/empty", "");
  fatimg::Copy(img_, dir_ + "/empty", firmwareFilename);
  EXPECT_EQ(KVR_FALSE, Requested()) << "empty file";
  // The empty file has to go first, since the folder takes the same name.
  fatimg::Run("mdel -i " + img_.MtoolsArg() + " '::" + std::string(firmwareFilename) + "'");
  fatimg::Run("mmd -i " + img_.MtoolsArg() + " '::" + std::string(firmwareFilename) + "'");
  EXPECT_EQ(KVR_FALSE, Requested()) << "a folder of that name";
  // Requested has detached the disk by now, so the module starts without a card.
  FileInit();
  EXPECT_EQ(KVR_FALSE, FileHandleFirmwareUpdateRequest()) << "no card";
}

}  // namespace
