// The FAT file system on missing, unformatted, protected, failing, full and damaged media:
// each gives its error code, nothing is read or written outside a buffer, and a volume the
// layer wrote to stays consistent.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "fat_image.h"
#include "ff.h"
#include "host_disk.h"

namespace {

// Reads n bytes, at most 4, from the highest down: 00 02 gives 512. The cast to unsigned keeps
// bytes above 0x7F from extending their sign into the result.
std::uint32_t Le(const std::string &b, std::size_t at, int n)
{
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
  return v;
}

// Overwrites n bytes in place, low byte first, and leaves the rest of the image and its length
// alone.
void Patch(const std::string &path, std::uint64_t at, std::uint32_t value, int n)
{
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(static_cast<std::streamoff>(at));
  for (int i = 0; i < n; ++i) f.put(static_cast<char>(value >> (8 * i)));
}

// Each test gets its own folder and an unpartitioned FAT16 image. The tests attach the medium
// themselves, after the host tools have put files on it or damaged it.
class FatFault : public testing::Test {
 protected:
  void SetUp() override
  {
    dir_ = fatimg::WorkDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    img_ = fatimg::Make(dir_, 16, false);
    // Option 0 only registers the work area; the volume is mounted on first access, so this
    // succeeds with no medium attached.
    ASSERT_EQ(FR_OK, f_mount(&fs_, "0:", 0));
  }
  void TearDown() override
  {
    // The work area is unregistered before the fixture that owns it is destroyed.
    f_mount(nullptr, "0:", 0);
    host::DiskDetach();
  }
  void Put(const std::string &dos_path, const std::string &bytes)
  {
    fatimg::WriteFile(dir_ + "/put.bin", bytes);
    fatimg::Copy(img_, dir_ + "/put.bin", dos_path);
  }
  // Offsets in the FAT16 image: the first FAT and the root directory entry of a file.
  std::uint64_t FatOffset()
  {
    const std::string boot = fatimg::ReadFile(img_.path).substr(0, 512);
    // Bytes 14 and 15 of the boot sector hold the number of reserved sectors, and the first FAT
    // follows them directly.
    return Le(boot, 14, 2) * 512ULL;
  }
  // The name is in its on-disk form: 8 + 3 characters padded with spaces, without the dot.
  std::uint64_t RootEntryOffset(const char sfn[11])
  {
    const std::string image = fatimg::ReadFile(img_.path);
    // The FAT16 root directory follows the FATs. With 1 reserved sector and 2 FATs of 32 sectors
    // it would start at sector 65, byte 33280. Byte 17 gives its number of 32-byte entries.
    const std::uint64_t root = (Le(image, 14, 2) + Le(image, 16, 1) * Le(image, 22, 2)) * 512ULL;
    for (std::uint64_t e = root; e < root + Le(image, 17, 2) * 32ULL; e += 32) {
      if (std::memcmp(image.data() + e, sfn, 11) == 0) return e;
    }
    ADD_FAILURE() << "entry not found";
    return 0;
  }

  std::string dir_;
  fatimg::Image img_;
  FATFS fs_{};
};

TEST_F(FatFault, MissingCardIsNotReady)
{
  FIL f;
  // Nothing is attached yet, so the mount put off in SetUp fails here, at the first access.
  EXPECT_EQ(FR_NOT_READY, f_open(&f, "/x.txt", FA_READ));
  EXPECT_EQ(FR_NOT_READY, f_stat("/x.txt", nullptr));
  EXPECT_EQ(FR_NOT_READY, f_unlink("/x.txt"));
  host::DiskFaultsOf().not_ready = true;
  ASSERT_TRUE(host::DiskAttachFile(img_.path));
  host::DiskFaultsOf().not_ready = true;
  EXPECT_EQ(FR_NOT_READY, f_stat("/x.txt", nullptr)) << "a card that does not answer";
}

TEST_F(FatFault, UnformattedOrForeignMediumHasNoFileSystem)
{
  std::string zeros(1 << 20, '\0');
  fatimg::WriteFile(dir_ + "/zeros.img", zeros);
  ASSERT_TRUE(host::DiskAttachFile(dir_ + "/zeros.img"));
  EXPECT_EQ(FR_NO_FILESYSTEM, f_stat("/x.txt", nullptr));
  // A partition table whose only entry points at nothing formatted.
  zeros[446 + 4] = 0x0C;
  // The partition starts at sector 8, which is still all zeros. The signature set below makes
  // sector 0 acceptable, so the search goes on to that sector and fails there.
  zeros[446 + 8] = 8;
  zeros[510] = 0x55;
  zeros[511] = static_cast<char>(0xAA);
  fatimg::WriteFile(dir_ + "/mbr.img", zeros);
  ASSERT_TRUE(host::DiskAttachFile(dir_ + "/mbr.img"));
  EXPECT_EQ(FR_NO_FILESYSTEM, f_stat("/x.txt", nullptr));
  EXPECT_EQ(FR_INVALID_DRIVE, f_mount(&fs_, "2:", 0));
}

TEST_F(FatFault, BootSectorWithImpossibleGeometryIsRefused)
{
  struct Field {
    const char *what;
    std::uint64_t at;
    std::uint32_t value;
    int n;
  } fields[] = {{"sector size 1024", 11, 1024, 2}, {"3 sectors per cluster", 13, 3, 1},
                {"no reserved sectors", 14, 0, 2},  {"3 FATs", 16, 3, 1},
                {"FAT too small", 22, 1, 2},        {"volume smaller than its FATs", 19, 40, 2}};
  const std::string original = fatimg::ReadFile(img_.path);
  for (const Field &fl : fields) {
    // Every round starts from the intact image, so one geometry fault at a time is tested.
    fatimg::WriteFile(img_.path, original);
    Patch(img_.path, fl.at, fl.value, fl.n);
    // The sector count has a 16-bit field at 19 and a 32-bit one at 32. Clearing the second leaves
    // 40 as the only size given.
    if (fl.at == 19) Patch(img_.path, 32, 0, 4);
    ASSERT_TRUE(host::DiskAttachFile(img_.path));
    EXPECT_EQ(FR_NO_FILESYSTEM, f_stat("/x.txt", nullptr)) << fl.what;
    host::DiskDetach();
  }
}

TEST_F(FatFault, WriteProtectedCardReadsButRefusesChanges)
{
  Put("/keep.txt", "keep");
  ASSERT_TRUE(host::DiskAttachFile(img_.path));
  host::DiskFaultsOf().write_protected = true;
  FIL f;
  // The open itself is refused, before a directory entry could be made.
  EXPECT_EQ(FR_WRITE_PROTECTED, f_open(&f, "/bootlog.txt", FA_WRITE | FA_CREATE_ALWAYS));
  EXPECT_EQ(FR_WRITE_PROTECTED, f_unlink("/keep.txt"));
  ASSERT_EQ(FR_OK, f_open(&f, "/keep.txt", FA_READ));
  char buf[8] = {};
  UINT br = 0;
  EXPECT_EQ(FR_OK, f_read(&f, buf, sizeof buf, &br));
  EXPECT_EQ("keep", std::string(buf, br));
  EXPECT_EQ(FR_OK, f_close(&f));
}

TEST_F(FatFault, ReadErrorSetsTheStickyErrorFlag)
{
  Put("/data.txt", std::string(3000, 'd') + "\n");
  ASSERT_TRUE(host::DiskAttachFile(img_.path));
  FIL f;
  ASSERT_EQ(FR_OK, f_open(&f, "/data.txt", FA_READ));
  char line[256];
  ASSERT_NE(nullptr, f_gets(line, sizeof line, &f));
  // The limit equals the reads done so far, so the next one fails. The 1024 bytes asked for below
  // reach past the sector f_gets has loaded and need the disk.
  host::DiskFaultsOf().fail_read_after = host::DiskReadCount();
  UINT br = 0;
  char buf[1024];
  EXPECT_EQ(FR_DISK_ERR, f_read(&f, buf, sizeof buf, &br));
  EXPECT_NE(0, f_error(&f));
  EXPECT_FALSE(f_eof(&f));
  // The disk works again from here, so the failures below come from the error kept in the file
  // object.
  host::DiskFaultsOf().fail_read_after = -1;
  EXPECT_EQ(nullptr, f_gets(line, sizeof line, &f)) << "the error stays with the file";
  EXPECT_EQ(FR_DISK_ERR, f_lseek(&f, 0));
  f_close(&f);
}

TEST_F(FatFault, FileOfAnEjectedCardIsNoLongerValid)
{
  Put("/data.txt", "abc\n");
  ASSERT_TRUE(host::DiskAttachFile(img_.path));
  FIL f;
  ASSERT_EQ(FR_OK, f_open(&f, "/data.txt", FA_READ));
  host::DiskDetach();
  char line[16];
  EXPECT_EQ(nullptr, f_gets(line, sizeof line, &f));
  EXPECT_FALSE(f_eof(&f)) << "nothing read, and not at the end";
  EXPECT_EQ(FR_INVALID_OBJECT, f_lseek(&f, 0));
  // Another card: the volume is mounted afresh on the next access.
  std::filesystem::create_directories(dir_ + "/other");
  // The second card differs in FAT type and has a partition table, so nothing remembered from the
  // first would fit it.
  fatimg::Image other = fatimg::Make(dir_ + "/other", 12, true);
  fatimg::WriteFile(dir_ + "/o.txt", "other card");
  fatimg::Copy(other, dir_ + "/o.txt", "/o.txt");
  ASSERT_TRUE(host::DiskAttachFile(other.path));
  FILINFO info{};
  EXPECT_EQ(FR_OK, f_stat("/o.txt", &info));
  EXPECT_EQ(10u, info.fsize);
  // A card is present again, but the file was opened under the earlier mount and stays invalid.
  EXPECT_EQ(FR_INVALID_OBJECT, f_close(&f));
}

TEST_F(FatFault, FullVolumeEndsWritesWithEofAndStaysClean)
{
  // A small volume fills quickly: the loop offers up to 10 000 000 bytes for about 2 000 000 of
  // space, so it ends on the full volume and not on its count.
  img_ = fatimg::Make(dir_, 12, false);   // 2 MiB
  ASSERT_TRUE(host::DiskAttachFile(img_.path));
  FIL f;
  ASSERT_EQ(FR_OK, f_open(&f, "/big.log", FA_WRITE | FA_CREATE_ALWAYS));
  const std::string text(1000, 'z');
  long written = 0;
  int n = 0;
  for (int i = 0; i < 10000 && (n = f_puts(text.c_str(), &f)) > 0; ++i) written += n;
  EXPECT_EQ(EOF, n) << "the volume ran full";
  EXPECT_EQ(FR_OK, f_close(&f));
  FILINFO info{};
  ASSERT_EQ(FR_OK, f_stat("/big.log", &info));
  // The last f_puts may have stored part of its text before it returned EOF. Those bytes are in
  // the file but not in the sum, so the size may be larger.
  EXPECT_GE(static_cast<long>(info.fsize), written);
  host::DiskDetach();
  std::string report;
  EXPECT_TRUE(fatimg::Fsck(img_, &report)) << report;
}

TEST_F(FatFault, FullRootDirectoryRefusesNewFilesAndStaysClean)
{
  ASSERT_TRUE(host::DiskAttachFile(img_.path));   // FAT16: a root of fixed size
  FRESULT res = FR_OK;
  int made = 0;
  for (; made < 2000; ++made) {
    // A long name entry holds 13 characters. "long file name 0.txt" has 20, so a file takes two of
    // them and one short entry: three places in the root.
    const std::string n = "/long file name " + std::to_string(made) + ".txt";
    FIL f;
    res = f_open(&f, n.c_str(), FA_WRITE | FA_CREATE_ALWAYS);
    if (res != FR_OK) break;
    ASSERT_GT(f_puts("x", &f), 0);
    ASSERT_EQ(FR_OK, f_close(&f));
  }
  EXPECT_EQ(FR_DENIED, res);
  EXPECT_GT(made, 10);
  FILINFO info{};
  // The file numbered made is the one refused, so made - 1 is the last created; the failed attempt
  // must not have harmed it.
  EXPECT_EQ(FR_OK, f_stat(("/long file name " + std::to_string(made - 1) + ".txt").c_str(), &info));
  host::DiskDetach();
  std::string report;
  EXPECT_TRUE(fatimg::Fsck(img_, &report)) << report;
}

TEST_F(FatFault, WriteErrorIsReportedByPutsAndClose)
{
  ASSERT_TRUE(host::DiskAttachFile(img_.path));
  FIL f;
  ASSERT_EQ(FR_OK, f_open(&f, "/bootlog.txt", FA_WRITE | FA_CREATE_ALWAYS));
  host::DiskFaultsOf().fail_write_after = host::DiskWriteCount();
  // 600 bytes exceed one 512-byte sector, so f_puts cannot keep them all in the buffer and meets
  // the failing write itself.
  const std::string text(600, 'w');
  EXPECT_EQ(EOF, f_puts(text.c_str(), &f)) << "a sector had to be written";
  EXPECT_NE(FR_OK, f_close(&f));
}

TEST_F(FatFault, ChainShorterThanTheFileSizeIsAnInternalError)
{
  Put("/data.bin", std::string(8000, 'q'));   // several clusters
  const std::uint64_t entry = RootEntryOffset("DATA    BIN");
  // Bytes 26 and 27 of a directory entry hold the first cluster number, which is all of it on
  // FAT16.
  const std::uint32_t first = Le(fatimg::ReadFile(img_.path), entry + 26, 2);
  // A FAT16 entry takes two bytes, so that of cluster 3 lies 6 bytes into the FAT. 0xFFFF marks
  // the end of a chain, while the directory still gives 8000 bytes.
  Patch(img_.path, FatOffset() + first * 2ULL, 0xFFFF, 2);   // the chain ends after one cluster
  ASSERT_TRUE(host::DiskAttachFile(img_.path));
  FIL f;
  ASSERT_EQ(FR_OK, f_open(&f, "/data.bin", FA_READ));
  char buf[8000];
  UINT br = 0;
  EXPECT_EQ(FR_INT_ERR, f_read(&f, buf, sizeof buf, &br));
  // br counts what was read before the chain ended, so the caller can tell how much of the buffer
  // is filled.
  EXPECT_LT(br, 8000u);
  EXPECT_NE(0, f_error(&f));
  f_close(&f);
}

TEST_F(FatFault, EntryPointingOutsideTheVolumeIsAnInternalError)
{
  Put("/data.bin", std::string(100, 'q'));
  // 0xFFF0 is 65520, more than the 32768 sectors of this 16 MiB volume, so no such cluster can
  // exist.
  Patch(img_.path, RootEntryOffset("DATA    BIN") + 26, 0xFFF0, 2);
  ASSERT_TRUE(host::DiskAttachFile(img_.path));
  FIL f;
  // Opening only takes the number from the entry; the cluster is first looked up by the read.
  ASSERT_EQ(FR_OK, f_open(&f, "/data.bin", FA_READ));
  char buf[100];
  UINT br = 0;
  EXPECT_EQ(FR_INT_ERR, f_read(&f, buf, sizeof buf, &br));
  f_close(&f);
  // Deleting has to follow the chain to free it, so it meets the same bad number.
  EXPECT_EQ(FR_INT_ERR, f_unlink("/data.bin"));
}

}  // namespace
