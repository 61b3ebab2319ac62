// Mounting, reading and writing a damaged FAT volume: a small FAT12 volume with long-named
// files is damaged by the input (overwritten from its start, or patched byte by byte), then
// read, written and deleted through the file system. No crash, no sanitizer report, no
// access outside the image or the file system's buffers, and every loop ends.
#include <cstdint>
#include <cstring>
#include <vector>

#include "ff.h"
#include "host_disk.h"

namespace {

constexpr std::size_t kSectors = 256;
constexpr std::size_t kImageSize = kSectors * 512;

std::vector<std::uint8_t> base;

void Put16(std::uint8_t *p, unsigned v) { p[0] = static_cast<std::uint8_t>(v); p[1] = static_cast<std::uint8_t>(v >> 8); }

// A FAT12 volume: 1 reserved sector, 2 FATs of 1 sector, 32 root entries, 1 sector clusters.
void Format(std::uint8_t *img)
{
  std::memset(img, 0, kImageSize);
  std::uint8_t *b = img;
  b[0] = 0xEB; b[1] = 0x3C; b[2] = 0x90;
  std::memcpy(b + 3, "MSWIN4.1", 8);
  Put16(b + 11, 512);
  b[13] = 1;
  Put16(b + 14, 1);
  b[16] = 2;
  Put16(b + 17, 32);
  Put16(b + 19, kSectors);
  b[21] = 0xF8;
  Put16(b + 22, 1);
  b[38] = 0x29;
  std::memcpy(b + 43, "FUZZ       ", 11);
  std::memcpy(b + 54, "FAT12   ", 8);
  b[510] = 0x55; b[511] = 0xAA;
  for (int fat = 0; fat < 2; ++fat) {
    std::uint8_t *f = img + (1 + fat) * 512;
    f[0] = 0xF8; f[1] = 0xFF; f[2] = 0xFF;
  }
}

void WriteFile(const char *path, int lines)
{
  FIL f;
  if (f_open(&f, path, FA_WRITE | FA_CREATE_ALWAYS) != FR_OK) return;
  for (int i = 0; i < lines; ++i) f_puts("S1130000000102030405060708090A0B0C0D0E0F74\n", &f);
  f_close(&f);
}

void MakeBase()
{
  base.assign(kImageSize, 0);
  Format(base.data());
  host::DiskAttachMemory(base.data(), base.size());
  FATFS fs{};
  f_mount(&fs, "0:", 0);
  WriteFile("/userapp_olimex_stm32p405.srec", 14);
  WriteFile("/bootlog.txt", 3);
  WriteFile("/a file with a name that needs three entries.txt", 13);
  f_unlink("/bootlog.txt");
  f_mount(nullptr, "0:", 0);
  host::DiskDetach();
}

void ReadWhole(const char *path)
{
  FILINFO info{};
  (void)f_stat(path, &info);
  FIL f;
  if (f_open(&f, path, FA_READ) != FR_OK) return;
  char line[256];
  for (int i = 0; i < 2000 && f_gets(line, sizeof line, &f) != nullptr; ++i) {
    if (std::strlen(line) > 255) __builtin_trap();
  }
  (void)f_lseek(&f, 0);
  char buf[700];
  UINT br = 0;
  for (int i = 0; i < 200 && f_read(&f, buf, sizeof buf, &br) == FR_OK && br > 0; ++i) {
  }
  (void)f_lseek(&f, 1000);
  (void)f_read(&f, buf, 10, &br);
  f_close(&f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  if (base.empty()) MakeBase();
  if (size == 0) return 0;
  std::vector<std::uint8_t> img(base);
  if ((data[0] & 1U) != 0U) {
    // Overwrite from the start: boot sector, FATs and root directory.
    std::memcpy(img.data(), data + 1, std::min(size - 1, img.size()));
  } else {
    // Patches of (offset low, offset high, value) within the first 128 sectors.
    for (std::size_t i = 1; i + 3 <= size; i += 3) {
      const std::size_t at = (static_cast<std::size_t>(data[i]) | (static_cast<std::size_t>(data[i + 1]) << 8)) * 2U %
                             (kImageSize / 2U);
      img[at] = data[i + 2];
    }
  }
  host::DiskAttachMemory(img.data(), img.size());
  FATFS fs{};
  f_mount(&fs, "0:", 0);
  ReadWhole("/userapp_olimex_stm32p405.srec");
  ReadWhole("/A FILE WITH A NAME THAT NEEDS THREE ENTRIES.TXT");
  ReadWhole("/USERAP~1.SRE");
  WriteFile("/bootlog.txt", 13);
  WriteFile("/a new file with a long name.log", 2);
  ReadWhole("/bootlog.txt");
  (void)f_unlink("/userapp_olimex_stm32p405.srec");
  (void)f_unlink("/a file with a name that needs three entries.txt");
  WriteFile("/userapp_olimex_stm32p405.srec", 5);
  ReadWhole("/sub/dir/file.txt");
  f_mount(nullptr, "0:", 0);
  host::DiskDetach();
  return 0;
}
