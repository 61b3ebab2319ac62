// FAT images made and checked by the Linux tools.
#include "fat_image.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fatimg {
namespace {
// 2048 sectors of 512 bytes put the partition 1 MiB into the file and leave sector 0 free for the
// MBR.
constexpr std::uint64_t kPartStart = 2048;  // sectors

// Paths go into shell command lines, so the quotes keep spaces and dollar signs literal. The
// string must not hold a single quote itself.
std::string Quote(const std::string &s) { return "'" + s + "'"; }

// A non-zero exit status becomes an exception carrying the tool's output, so a test stops at the
// failed step and not later on a bad image.
void MustRun(const std::string &cmd)
{
  int status = 0;
  const std::string out = Run(cmd, &status);
  if (status != 0) throw std::runtime_error("command failed: " + cmd + "\n" + out);
}

// Low byte first, as the MBR stores numbers: 2048 (0x800) becomes 00 08 00 00. The string must
// already reach at + 4 bytes.
void PutLe32(std::string &b, std::size_t at, std::uint32_t v)
{
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
}  // namespace

// mtools takes a byte offset after @@, so a partitioned image ends in @@1048576. The suffix stands
// outside the quotes and the shell joins the two.
std::string Image::MtoolsArg() const { return Quote(path) + (offset ? "@@" + std::to_string(offset) : ""); }

std::string Run(const std::string &cmd, int *status)
{
  const std::string full = "MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=0 " + cmd + " 2>&1";
  FILE *p = ::popen(full.c_str(), "r");
  if (p == nullptr) throw std::runtime_error("popen failed: " + cmd);
  std::string out;
  std::array<char, 4096> buf{};
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  // pclose waits for the shell, so the pipe is read to its end first. A command ended by a signal
  // has no exit code and is reported as -1.
  const int rc = ::pclose(p);
  if (status != nullptr) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

std::string WorkDir(const std::string &name)
{
  const std::filesystem::path dir = std::filesystem::path(FAT_WORK_DIR) / name;
  // Files of an earlier run go first, so two callers with the same name would wipe each other's
  // folder.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

Image Make(const std::string &dir, int fat, bool partitioned, int cluster_sectors)
{
  Image img;
  img.fat = fat;
  img.partitioned = partitioned;
  img.path = dir + "/fat" + std::to_string(fat) + (partitioned ? "p" : "") + ".img";
  // The cluster count decides the FAT type. FAT32 needs at least 65525 clusters: 40 MiB in
  // one-sector clusters gives 81920.
  std::uint64_t mib = fat == 12 ? 2 : (fat == 16 ? 16 : 40);
  // Larger clusters need a larger volume for the cluster count of the FAT type.
  if (fat == 32 && cluster_sectors > 1) mib = 40ULL * static_cast<std::uint64_t>(cluster_sectors);
  // Eight sectors per cluster give 32 MiB, that is 65536 sectors or 8192 clusters, inside the
  // FAT16 range.
  if (fat == 16 && cluster_sectors > 4) mib = 4ULL * static_cast<std::uint64_t>(cluster_sectors);
  const std::uint64_t vol_sectors = mib * 2048;
  const std::uint64_t start = partitioned ? kPartStart : 0;
  std::filesystem::remove(img.path);
  {
    std::ofstream f(img.path, std::ios::binary);
    // Writing only the last byte gives the file its full length without filling it.
    f.seekp(static_cast<std::streamoff>((start + vol_sectors) * 512 - 1));
    f.put('\0');
  }
  if (cluster_sectors == 0 && fat == 32) cluster_sectors = 1;
  std::string opts = "-F " + std::to_string(fat);
  if (cluster_sectors > 0) opts += " -s " + std::to_string(cluster_sectors);
  if (partitioned) opts += " --offset=" + std::to_string(start);
  // mkfs.vfat counts in blocks of 1 KiB, hence half the sectors.
  MustRun("mkfs.vfat " + opts + " " + Quote(img.path) + " " + std::to_string(vol_sectors / 2));
  if (partitioned) {
    std::string mbr(512, '\0');
    // The first partition entry starts at byte 446: type at +4, first sector at +8, sector count
    // at +12.
    const std::size_t pte = 446;
    mbr[pte + 4] = static_cast<char>(fat == 12 ? 0x01 : (fat == 16 ? 0x06 : 0x0C));
    PutLe32(mbr, pte + 8, static_cast<std::uint32_t>(start));
    PutLe32(mbr, pte + 12, static_cast<std::uint32_t>(vol_sectors));
    mbr[510] = 0x55;
    mbr[511] = static_cast<char>(0xAA);
    // Opening for input and output keeps the existing content; output alone would truncate the
    // volume just made.
    std::fstream f(img.path, std::ios::binary | std::ios::in | std::ios::out);
    f.write(mbr.data(), 512);
    img.offset = start * 512;
  }
  return img;
}

void Copy(const Image &img, const std::string &host_file, const std::string &dos_path)
{
  // With -o mcopy overwrites an existing file instead of asking.
  MustRun("mcopy -o -i " + img.MtoolsArg() + " " + Quote(host_file) + " " + Quote("::" + dos_path));
}

void WriteFile(const std::string &path, const std::string &bytes)
{
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string &path)
{
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string Type(const Image &img, const std::string &dos_path, bool *ok)
{
  const std::string out = img.path + ".mtype";
  int status = 0;
  // Run appends its error redirection after this one, so mtype's messages land in the same file.
  // On failure they are the returned text; ok tells the two apart.
  Run("mtype -i " + img.MtoolsArg() + " " + Quote("::" + dos_path) + " > " + Quote(out), &status);
  if (ok != nullptr) *ok = (status == 0);
  return ReadFile(out);
}

std::string Dir(const Image &img, const std::string &dos_dir)
{
  return Run("mdir -a -i " + img.MtoolsArg() + " " + Quote(dos_dir));
}

bool Fsck(const Image &img, std::string *report)
{
  std::string target = img.path;
  if (img.offset != 0) {
    target = img.path + ".volume";
    // fsck.fat expects the volume at the start of its file, so a partition is copied out first,
    // skipping 1048576 / 512 = 2048 sectors.
    MustRun("dd if=" + Quote(img.path) + " of=" + Quote(target) + " bs=512 skip=" +
            std::to_string(img.offset / 512) + " conv=sparse status=none");
  }
  int status = 0;
  const std::string out = Run("fsck.fat -n -V " + Quote(target), &status);
  if (target != img.path) std::filesystem::remove(target);
  if (report != nullptr) *report = out;
  return status == 0;
}

}  // namespace fatimg
