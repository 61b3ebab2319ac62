// The FAT file system on volumes made by mkfs.vfat and mcopy: what it reads matches what the
// tools wrote, what it writes or deletes the tools read back, and fsck.fat finds the volume
// clean afterwards. Damaged volumes and failing disks give error codes, never a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fat_image.h"
#include "ff.h"
#include "host_disk.h"

namespace {

// Runs the FatFs calls of ff.h on real volume images and lets the PC's FAT tools judge the result.
// For each Layout the fixture makes a new image; Put and the other host helpers fill it, Insert
// attaches it as the disk, and the f_ calls read or change it. Eject then detaches the image so
// that mtools and fsck.fat can look at what reached it. The host tools work on the image file
// directly, so they run only before Insert or after Eject.
struct Layout {
  int fat;
  bool partitioned;
  int cluster_sectors = 0;   // 0: as mkfs.vfat chooses
};

// GoogleTest finds this by argument type and uses it to show the parameter, so Layout{32, true, 8}
// prints as "FAT32 in a partition, 8 sectors per cluster".
void PrintTo(const Layout &l, std::ostream *os)
{
  *os << "FAT" << l.fat << (l.partitioned ? " in a partition" : "");
  if (l.cluster_sectors > 0) *os << ", " << l.cluster_sectors << " sectors per cluster";
}

// Test names must be unique and hold only letters, digits and underscores. The cluster suffix
// keeps Layout{32, true} apart from Layout{32, true, 8}, which becomes
// FAT32_partitioned_4096_byte_clusters.
std::string LayoutName(const testing::TestParamInfo<Layout> &info)
{
  return "FAT" + std::to_string(info.param.fat) + (info.param.partitioned ? "_partitioned" : "_whole_disk") +
         (info.param.cluster_sectors > 0 ? "_" + std::to_string(info.param.cluster_sectors * 512) + "_byte_clusters" : "");
}

// Text of n lines with varying lengths, CR LF line ends (as a PC writes them).
std::string Lines(int n)
{
  std::string s;
  for (int i = 0; i < n; ++i) {
    s += "line " + std::to_string(i) + " " + std::string(static_cast<std::size_t>(i % 70), 'a' + i % 26) + "\r\n";
  }
  return s;
}

class FatVolume : public testing::TestWithParam<Layout> {
 protected:
  void SetUp() override
  {
    const auto *info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Names of parameterized tests contain slashes, which would turn the directory name into a
    // nested path.
    for (char &c : name) c = (c == '/') ? '_' : c;
    dir_ = fatimg::WorkDir(name);
    img_ = fatimg::Make(dir_, GetParam().fat, GetParam().partitioned, GetParam().cluster_sectors);
  }
  void TearDown() override
  {
    // This also covers tests that never eject or stop at a failed ASSERT. FatFs holds a pointer to
    // fs_, which must not stay registered once the fixture is destroyed.
    f_mount(nullptr, "0:", 0);
    host::DiskDetach();
  }
  // Inserts the card and registers the volume (mounted on first access).
  void Insert()
  {
    ASSERT_TRUE(host::DiskAttachFile(img_.path));
    // Option 0 puts off the mount, so FR_OK here says nothing about the volume; a bad one shows at
    // the first f_open or f_stat.
    ASSERT_EQ(FR_OK, f_mount(&fs_, "0:", 0));
  }
  // Close written files first: f_close is what brings the cached data and the final size in the
  // directory entry to the disk.
  void Eject()
  {
    f_mount(nullptr, "0:", 0);
    host::DiskDetach();
  }
  // The bytes pass through one host file that each call overwrites; the name on the volume comes
  // from dos_path alone.
  void Put(const std::string &dos_path, const std::string &bytes)
  {
    const std::string host_file = dir_ + "/put.bin";
    fatimg::WriteFile(host_file, bytes);
    fatimg::Copy(img_, host_file, dos_path);
  }
  // Returns what was read up to a failure; res, if given, receives the result of f_open or of the
  // last f_read.
  std::string ReadAll(const char *path, FRESULT *res = nullptr)
  {
    FIL f;
    FRESULT r = f_open(&f, path, FA_READ);
    std::string out;
    if (r == FR_OK) {
      // 700 is no multiple of the 512-byte sector, so the second read starts 188 bytes into a
      // sector and the reads cross sector ends.
      char buf[700];
      UINT br = 0;
      do {
        r = f_read(&f, buf, sizeof buf, &br);
        out.append(buf, br);
      } while (r == FR_OK && br == sizeof buf);
      f_close(&f);
    }
    if (res != nullptr) *res = r;
    return out;
  }
  void ExpectClean()
  {
    std::string report;
    EXPECT_TRUE(fatimg::Fsck(img_, &report)) << report;
    // The report is searched as well, so a remark about copies that differ fails the test even
    // where Fsck answers true.
    EXPECT_EQ(std::string::npos, report.find("differ")) << report;
  }

  std::string dir_;
  fatimg::Image img_;
  FATFS fs_{};
};

TEST_P(FatVolume, FileCopiedByMcopyReadsBackByLongName)
{
  const std::string content = Lines(400);   // many clusters, lines crossing sector ends
  Put("/userapp_olimex_stm32p405.srec", content);
  Insert();
  FRESULT res;
  EXPECT_EQ(content, ReadAll("/userapp_olimex_stm32p405.srec", &res));
  EXPECT_EQ(FR_OK, res);
  EXPECT_EQ(content, ReadAll("0:/USERAPP_OLIMEX_STM32P405.SREC")) << "names compare without case";

  FILINFO info{};
  ASSERT_EQ(FR_OK, f_stat("/userapp_olimex_stm32p405.srec", &info));
  EXPECT_EQ(content.size(), info.fsize);
  EXPECT_STREQ("userapp_olimex_stm32p405.srec", info.fname);
  EXPECT_EQ(0, info.fattrib & AM_DIR);
}

TEST_P(FatVolume, GetsDropsCarriageReturnsAndStopsAtLineEnd)
{
  Put("/lines.txt", "S00600004844521B\r\nS9030000FC\r\nlast without end");
  Insert();
  FIL f;
  ASSERT_EQ(FR_OK, f_open(&f, "/lines.txt", FA_READ));
  char line[256];
  ASSERT_NE(nullptr, f_gets(line, sizeof line, &f));
  EXPECT_STREQ("S00600004844521B\n", line);
  ASSERT_NE(nullptr, f_gets(line, sizeof line, &f));
  EXPECT_STREQ("S9030000FC\n", line);
  // A length of 8 leaves room for 7 characters and the terminator; the next call goes on from
  // there, with no character lost.
  ASSERT_NE(nullptr, f_gets(line, 8, &f));
  EXPECT_STREQ("last wi", line) << "at most len - 1 characters";
  ASSERT_NE(nullptr, f_gets(line, sizeof line, &f));
  EXPECT_STREQ("thout end", line);
  EXPECT_TRUE(f_eof(&f));
  // Null stands for both end of file and failure; f_error being 0 tells that this is the end.
  EXPECT_EQ(nullptr, f_gets(line, sizeof line, &f));
  EXPECT_EQ(0, f_error(&f));
  ASSERT_EQ(FR_OK, f_lseek(&f, 0));
  ASSERT_NE(nullptr, f_gets(line, sizeof line, &f));
  EXPECT_STREQ("S00600004844521B\n", line) << "rewind reads the first line again";
  EXPECT_EQ(FR_OK, f_close(&f));
}

TEST_P(FatVolume, CreatedLogFileReadsBackWithCrLfAndVolumeStaysClean)
{
  Insert();
  FIL log;
  ASSERT_EQ(FR_OK, f_open(&log, "/bootlog.txt", FA_WRITE | FA_CREATE_ALWAYS));
  std::string expected;
  for (int i = 0; i < 300; ++i) {   // several clusters on every layout
    const std::string text = "Programming " + std::to_string(i) + " bytes to memory at 0x08008000...OK\n\r";
    const int n = f_puts(text.c_str(), &log);
    ASSERT_GT(n, 0);
    // Only the LF is expanded. The text ends in LF CR, so the file holds CR LF CR at that place.
    for (char c : text) expected += (c == '\n') ? std::string("\r\n") : std::string(1, c);
  }
  ASSERT_EQ(FR_OK, f_close(&log));
  Eject();
  bool ok = false;
  EXPECT_EQ(expected, fatimg::Type(img_, "/bootlog.txt", &ok));
  EXPECT_TRUE(ok);
  ExpectClean();
}

TEST_P(FatVolume, CreateAlwaysTruncatesTheOldContent)
{
  // The old content is much longer than the new, so a size or cluster chain left over from it
  // would show in the text or in fsck.
  Put("/bootlog.txt", std::string(20000, 'x'));
  Insert();
  FIL log;
  ASSERT_EQ(FR_OK, f_open(&log, "/bootlog.txt", FA_WRITE | FA_CREATE_ALWAYS));
  EXPECT_EQ(5, f_puts("new\n", &log)) << "the count includes the CR written for the LF";
  ASSERT_EQ(FR_OK, f_close(&log));
  Eject();
  EXPECT_EQ("new\r\n", fatimg::Type(img_, "/bootlog.txt", nullptr));
  ExpectClean();
}

TEST_P(FatVolume, CreatedFileWithoutDataReachesTheCard)
{
  Insert();
  FIL f;
  ASSERT_EQ(FR_OK, f_open(&f, "/empty.log", FA_WRITE | FA_CREATE_ALWAYS));
  ASSERT_EQ(FR_OK, f_close(&f));
  FILINFO info{};
  ASSERT_EQ(FR_OK, f_stat("/empty.log", &info));
  EXPECT_EQ(0u, info.fsize);
  Eject();
  bool ok = false;
  // An empty text alone would prove little, so ok must confirm that the file was found.
  EXPECT_EQ("", fatimg::Type(img_, "/empty.log", &ok));
  EXPECT_TRUE(ok) << "the entry reached the card though nothing was written";
  ExpectClean();
}

TEST_P(FatVolume, UnlinkRemovesFileAndFreesItsClusters)
{
  Put("/userapp_olimex_stm32p405.srec", Lines(300));
  Put("/keep.txt", "keep");
  Insert();
  ASSERT_EQ(FR_OK, f_unlink("/userapp_olimex_stm32p405.srec"));
  // With a null FILINFO, f_stat only tells whether the name exists.
  EXPECT_EQ(FR_NO_FILE, f_stat("/userapp_olimex_stm32p405.srec", nullptr));
  EXPECT_EQ(FR_NO_FILE, f_unlink("/userapp_olimex_stm32p405.srec"));
  Eject();
  const std::string listing = fatimg::Dir(img_);
  EXPECT_EQ(std::string::npos, listing.find("userapp")) << listing;
  EXPECT_EQ("keep", fatimg::Type(img_, "/keep.txt", nullptr));
  ExpectClean();
}

TEST_P(FatVolume, SimilarLongNamesGetDistinctShortNames)
{
  Insert();
  // The first three names agree in their first 20 characters and in the extension, so their short
  // names start from the same stem and need different numeric tails.
  const char *names[] = {"/userapp_olimex_stm32p405.srec", "/userapp_olimex_stm32e407.srec",
                         "/userapp_olimex_stm32p103.srec", "/Mixed Case.Name.txt", "/UPPER.TXT"};
  for (const char *n : names) {
    FIL f;
    ASSERT_EQ(FR_OK, f_open(&f, n, FA_WRITE | FA_CREATE_ALWAYS)) << n;
    // Each file holds its own path, so entries that lead to the wrong clusters show up when the
    // files are read back.
    ASSERT_GT(f_puts(n, &f), 0);
    ASSERT_EQ(FR_OK, f_close(&f));
  }
  FILINFO a{}, b{};
  ASSERT_EQ(FR_OK, f_stat(names[0], &a));
  ASSERT_EQ(FR_OK, f_stat(names[1], &b));
  EXPECT_STRNE(a.altname, b.altname);
  Eject();
  for (const char *n : names) {
    bool ok = false;
    EXPECT_EQ(std::string(n), fatimg::Type(img_, n, &ok)) << n;
    EXPECT_TRUE(ok) << n;
  }
  ExpectClean();
}

TEST_P(FatVolume, DirectoryGrowsWhenItsEntriesRunOut)
{
  Insert();
  // 40 long names of 3 entries each (120 entries): more than one cluster of a directory on
  // every layout, and the static root of FAT12/16 holds 512.
  for (int i = 0; i < 40; ++i) {
    // The names have 36 or 37 characters: three long-name entries of 13 characters each plus the
    // short entry. 40 files make 160 entries of 32 bytes, 5120 bytes, more than the 4096-byte
    // cluster of the FAT32 layout with 8 sectors.
    const std::string n = "/a rather long file name number " + std::to_string(i) + ".txt";
    FIL f;
    ASSERT_EQ(FR_OK, f_open(&f, n.c_str(), FA_WRITE | FA_CREATE_ALWAYS)) << n;
    ASSERT_GT(f_puts(std::to_string(i).c_str(), &f), 0);
    ASSERT_EQ(FR_OK, f_close(&f));
  }
  // Removes 14 files spread over the directory, 0, 3 and so on to 39, which leaves gaps between
  // live entries. File 1 is among those that stay.
  for (int i = 0; i < 40; i += 3) {
    const std::string n = "/a rather long file name number " + std::to_string(i) + ".txt";
    ASSERT_EQ(FR_OK, f_unlink(n.c_str())) << n;
  }
  Eject();
  EXPECT_EQ("1", fatimg::Type(img_, "/a rather long file name number 1.txt", nullptr));
  ExpectClean();
}

TEST_P(FatVolume, PathsIntoFoldersAndErrorsOfMissingParts)
{
  fatimg::Run("mmd -i " + img_.MtoolsArg() + " ::/firmware");
  Put("/firmware/app.srec", "S9030000FC\n");
  Insert();
  FILINFO info{};
  ASSERT_EQ(FR_OK, f_stat("/firmware", &info));
  EXPECT_NE(0, info.fattrib & AM_DIR);
  EXPECT_EQ("S9030000FC\n", ReadAll("/firmware/app.srec"));
  FIL f;
  EXPECT_EQ(FR_NO_FILE, f_open(&f, "/firmware", FA_READ)) << "a folder is not a file";
  EXPECT_EQ(FR_NO_FILE, f_open(&f, "/firmware/missing.srec", FA_READ));
  // A missing last part gives FR_NO_FILE; a missing folder on the way, or a file used as one,
  // gives FR_NO_PATH.
  EXPECT_EQ(FR_NO_PATH, f_open(&f, "/nothing/app.srec", FA_READ));
  EXPECT_EQ(FR_NO_PATH, f_open(&f, "/firmware/app.srec/x", FA_READ));
  EXPECT_EQ(FR_INVALID_NAME, f_open(&f, "/bad|name", FA_READ));
  // The root directory has no entry of its own that f_stat could report.
  EXPECT_EQ(FR_INVALID_NAME, f_stat("/", &info));
  EXPECT_EQ(FR_INVALID_DRIVE, f_open(&f, "1:/x", FA_READ));
  EXPECT_EQ(FR_DENIED, f_unlink("/firmware")) << "a folder that is not empty stays";
  ASSERT_EQ(FR_OK, f_unlink("/firmware/app.srec"));
  ASSERT_EQ(FR_OK, f_unlink("/firmware"));
  Eject();
  ExpectClean();
}

TEST_P(FatVolume, AccentedNamesOfTheCodePageMatchWhatMtoolsWrote)
{
  // mtools takes UTF-8 names; code page 437 has e-acute at 0x82 and E-acute at 0x90.
  fatimg::WriteFile(dir_ + "/c.txt", "creme");
  fatimg::Run("LC_ALL=C.UTF-8 mcopy -i " + img_.MtoolsArg() + " '" + dir_ + "/c.txt' '::caf\xc3\xa9.txt'");
  // The literal is split before "e.txt" because a hexadecimal escape takes every hex digit that
  // follows, and the 'e' would become part of it.
  fatimg::Run("LC_ALL=C.UTF-8 mcopy -i " + img_.MtoolsArg() + " '" + dir_ + "/c.txt' '::Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e.txt'");
  Insert();
  EXPECT_EQ("creme", ReadAll("/caf\x82.txt"));
  EXPECT_EQ("creme", ReadAll("/CAF\x90.TXT")) << "upper case of the accented letter";
  FILINFO info{};
  // Asked for with a small 'c', the name comes back with the capital that is stored on the volume.
  ASSERT_EQ(FR_OK, f_stat("/cr\x8Ame br\x96l\x82" "e.txt", &info));
  EXPECT_STREQ("Cr\x8Ame br\x96l\x82" "e.txt", info.fname) << "long name in code page 437";
  // A name written here reads back in UTF-8 through mtools.
  FIL f;
  ASSERT_EQ(FR_OK, f_open(&f, "/na\x8Cve.log", FA_WRITE | FA_CREATE_ALWAYS));
  ASSERT_EQ(FR_OK, f_close(&f));
  Eject();
  EXPECT_NE(std::string::npos, fatimg::Run("LC_ALL=C.UTF-8 mdir -a -i " + img_.MtoolsArg() + " ::/").find("na\xc3\xaeve.log"));
  ExpectClean();
}

TEST_P(FatVolume, LongestNameMatchesAndDotEntriesAreNotRemoved)
{
  // 251 letters and ".txt" reach the limit of 255; at 13 characters an entry the name fills 20
  // long-name entries.
  const std::string longest = "/" + std::string(251, 'n') + ".txt";   // 255 characters
  Put(longest, "long");
  fatimg::Run("mmd -i " + img_.MtoolsArg() + " ::/empty");
  Insert();
  EXPECT_EQ("long", ReadAll(longest.c_str()));
  // The dot entries belong to the folder: removing one would free a cluster still in use.
  EXPECT_EQ(FR_INVALID_NAME, f_unlink("/empty/."));
  EXPECT_EQ(FR_INVALID_NAME, f_unlink("/empty/.."));
  FILINFO info{};
  EXPECT_EQ(FR_OK, f_stat("/empty", &info));
  Eject();
  ExpectClean();
}

// FAT32 volumes keep a free cluster count in their FSInfo sector.
class Fat32Volume : public FatVolume {};

// FSInfo's free count is a hint: a stale 0 on a volume with room must not refuse the log.
TEST_P(Fat32Volume, StaleFreeCountOfZeroStillLetsFilesGrow)
{
  std::string raw = fatimg::ReadFile(img_.path);
  const std::size_t vol = static_cast<std::size_t>(img_.offset);
  // Bytes 48 and 49 of the FAT32 boot sector hold the FSInfo sector number, low byte first and
  // counted from the start of the volume: 01 00 means sector 1, 512 bytes after vol.
  const std::size_t fsinfo = vol + 512u * (static_cast<unsigned char>(raw[vol + 48]) |
                                           static_cast<unsigned>(static_cast<unsigned char>(raw[vol + 49])) << 8);
  // Makes sure that the sector really is FSInfo before the patch; a wrong offset would damage some
  // other part of the volume.
  ASSERT_EQ(0, std::memcmp(&raw[fsinfo], "RRaA", 4));
  std::memset(&raw[fsinfo + 488], 0, 4);
  fatimg::WriteFile(img_.path, raw);
  const std::string text(9000, 'x');   // several clusters on every FAT32 layout
  Insert();
  FIL f;
  ASSERT_EQ(FR_OK, f_open(&f, "/bootlog.txt", FA_WRITE | FA_CREATE_ALWAYS));
  // The text has no LF, so no CR is added and the count equals the length.
  EXPECT_EQ(static_cast<int>(text.size()), f_puts(text.c_str(), &f));
  ASSERT_EQ(FR_OK, f_close(&f));
  Eject();
  EXPECT_EQ(text, fatimg::Type(img_, "/bootlog.txt", nullptr));
  ExpectClean();
}

// Every FatVolume test runs once for each of these layouts. The last two fix the cluster size at 4
// KiB and 32 KiB.
INSTANTIATE_TEST_SUITE_P(Layouts, FatVolume,
                         testing::Values(Layout{12, false}, Layout{16, false}, Layout{32, false}, Layout{12, true},
                                         Layout{16, true}, Layout{32, true}, Layout{32, true, 8}, Layout{16, false, 64}),
                         LayoutName);

// Only FAT32 layouts belong here, as the test patches FSInfo. The FatVolume tests do not run
// again, since TEST_P ties a test to the suite it names.
INSTANTIATE_TEST_SUITE_P(Layouts, Fat32Volume,
                         testing::Values(Layout{32, false}, Layout{32, true}, Layout{32, true, 8}), LayoutName);

}  // namespace
