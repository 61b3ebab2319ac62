// FAT images made and checked by the Linux tools (dosfstools, mtools) for the file system tests.
#pragma once

#include <cstdint>
#include <string>

namespace fatimg {

struct Image {
  std::string path;
  int fat = 12;
  bool partitioned = false;       // an MBR with one partition starting at sector 2048
  std::uint64_t offset = 0;       // byte offset of the volume in the file
  std::string MtoolsArg() const;       // the mtools -i argument
};

// Runs a shell command; answers its standard output and error, and its exit status.
std::string Run(const std::string &cmd, int *status = nullptr);
// A fresh, empty folder for one test in the build tree.
std::string WorkDir(const std::string &name);
// An empty FAT12/16/32 volume made by mkfs.vfat in dir, with or without a partition table;
// cluster_sectors 0 leaves the cluster size to mkfs.vfat (FAT32: 1 sector).
Image Make(const std::string &dir, int fat, bool partitioned, int cluster_sectors = 0);
// Copies a host file onto the volume with mcopy.
void Copy(const Image &img, const std::string &host_file, const std::string &dos_path);
// Writes bytes to a host file.
void WriteFile(const std::string &path, const std::string &bytes);
std::string ReadFile(const std::string &path);
// The content of a file on the volume as mtype shows it; ok false when mtype fails.
std::string Type(const Image &img, const std::string &dos_path, bool *ok);
// The listing of a folder by mdir.
std::string Dir(const Image &img, const std::string &dos_dir = "::/");
// fsck.fat -n on the volume: true when it is clean; report receives fsck's output.
bool Fsck(const Image &img, std::string *report);

}  // namespace fatimg
