// Disk layer of the FAT file system over an image file or buffer (host builds).
#include "host_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "diskio.h"

namespace host {
namespace {

constexpr std::size_t kSector = 512;

struct Card {
  int fd = -1;                     // image file, or
  std::uint8_t *memory = nullptr;  // image in memory
  std::uint32_t sectors = 0;
  bool present = false;
  bool initialised = false;
  DiskFaults faults;
  long reads = 0;
  long writes = 0;
};

Card &card()
{
  static Card c;
  return c;
}

bool InRange(DWORD sector, UINT count)
{
  return count > 0 && sector < card().sectors && count <= card().sectors - sector;
}

}  // namespace

bool DiskAttachFile(const std::string &path)
{
  DiskDetach();
  const int fd = ::open(path.c_str(), O_RDWR);
  if (fd < 0) return false;
  struct stat st{};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  Card &c = card();
  c.fd = fd;
  c.sectors = static_cast<std::uint32_t>(static_cast<std::uint64_t>(st.st_size) / kSector);
  c.present = true;
  return true;
}

void DiskAttachMemory(std::uint8_t *image, std::size_t size)
{
  DiskDetach();
  Card &c = card();
  c.memory = image;
  c.sectors = static_cast<std::uint32_t>(size / kSector);
  c.present = true;
}

void DiskDetach()
{
  Card &c = card();
  if (c.fd >= 0) ::close(c.fd);
  c = Card{};
}

DiskFaults &DiskFaultsOf() { return card().faults; }
long DiskReadCount() { return card().reads; }
long DiskWriteCount() { return card().writes; }

}  // namespace host

using host::card;

DSTATUS disk_initialize(BYTE pdrv)
{
  if (pdrv != 0) return STA_NOINIT;
  host::Card &c = card();
  c.initialised = c.present && !c.faults.not_ready;
  return disk_status(pdrv);
}

DSTATUS disk_status(BYTE pdrv)
{
  if (pdrv != 0) return STA_NOINIT;
  const host::Card &c = card();
  DSTATUS st = 0;
  if (!c.present) st |= STA_NODISK | STA_NOINIT;
  if (!c.initialised) st |= STA_NOINIT;
  if (c.faults.write_protected) st |= STA_PROTECT;
  return st;
}

DRESULT disk_read(BYTE pdrv, BYTE *buff, DWORD sector, UINT count)
{
  host::Card &c = card();
  if (pdrv != 0 || buff == nullptr || !host::InRange(sector, count)) return RES_PARERR;
  if (!c.initialised) return RES_NOTRDY;
  if (c.faults.fail_read_after >= 0 && c.reads >= c.faults.fail_read_after) return RES_ERROR;
  ++c.reads;
  const std::size_t len = count * host::kSector;
  const std::size_t off = static_cast<std::size_t>(sector) * host::kSector;
  if (c.memory != nullptr) {
    std::memcpy(buff, c.memory + off, len);
    return RES_OK;
  }
  return ::pread(c.fd, buff, len, static_cast<off_t>(off)) == static_cast<ssize_t>(len) ? RES_OK : RES_ERROR;
}

DRESULT disk_write(BYTE pdrv, const BYTE *buff, DWORD sector, UINT count)
{
  host::Card &c = card();
  if (pdrv != 0 || buff == nullptr || !host::InRange(sector, count)) return RES_PARERR;
  if (!c.initialised) return RES_NOTRDY;
  if (c.faults.write_protected) return RES_WRPRT;
  if (c.faults.fail_write_after >= 0 && c.writes >= c.faults.fail_write_after) return RES_ERROR;
  ++c.writes;
  const std::size_t len = count * host::kSector;
  const std::size_t off = static_cast<std::size_t>(sector) * host::kSector;
  if (c.memory != nullptr) {
    std::memcpy(c.memory + off, buff, len);
    return RES_OK;
  }
  return ::pwrite(c.fd, buff, len, static_cast<off_t>(off)) == static_cast<ssize_t>(len) ? RES_OK : RES_ERROR;
}

DRESULT disk_ioctl(BYTE pdrv, BYTE cmd, void *buff)
{
  const host::Card &c = card();
  if (pdrv != 0) return RES_PARERR;
  if (!c.initialised) return RES_NOTRDY;
  switch (cmd) {
    case CTRL_SYNC:
      return RES_OK;
    case GET_SECTOR_COUNT:
      if (buff == nullptr) return RES_PARERR;
      *static_cast<DWORD *>(buff) = c.sectors;
      return RES_OK;
    case GET_SECTOR_SIZE:
      if (buff == nullptr) return RES_PARERR;
      *static_cast<WORD *>(buff) = static_cast<WORD>(host::kSector);
      return RES_OK;
    case GET_BLOCK_SIZE:
      if (buff == nullptr) return RES_PARERR;
      *static_cast<DWORD *>(buff) = 1;
      return RES_OK;
    default:
      return RES_PARERR;
  }
}
