// Simulated NOR flash; see nor_flash.h.
#include "nor_flash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host_sim.h"

namespace host {

std::vector<kvr_int32u> NorFlash::Uniform(kvr_int32u count, kvr_int32u size)
{
  return std::vector<kvr_int32u>(count, size);
}

NorFlash::NorFlash(const Geometry &g, const char *name)
    : base_(g.base), program_unit_(g.program_unit), erased_(g.erased_value)
{
  // Summed in 64 bits so that oversized geometries reach the range check below instead of
  // wrapping.
  std::uint64_t total = 0U;
  for (kvr_int32u s : g.erase_units) {
    if (s == 0U || program_unit_ == 0U || s % program_unit_ != 0U) {
      std::fprintf(stderr, "nor flash %s: erase unit of %u bytes does not suit program unit %u\n", name, s,
                   program_unit_);
      std::abort();
    }
    unit_start_.push_back(static_cast<kvr_addr>(base_ + total));
    unit_size_.push_back(s);
    total += s;
  }
  if (total == 0U || std::uint64_t{base_} + total > 0x100000000ULL || base_ % program_unit_ != 0U) {
    std::fprintf(stderr, "nor flash %s: bad geometry\n", name);
    std::abort();
  }
  data_.assign(static_cast<std::size_t>(total), erased_);
  // The map gets the buffer's own address, so data_ must keep its size from here on, also when
  // changed through Bytes().
  MapMemory(base_, static_cast<kvr_int32u>(total), data_.data(), name);
}

NorFlash::~NorFlash()
{
  Unmap(base_);
  if (fd_ >= 0) ::close(fd_);
}

int NorFlash::UnitIndexOf(kvr_addr addr) const
{
  if (addr < base_ || addr - base_ >= data_.size()) return -1;
  for (std::size_t i = 0; i < unit_start_.size(); ++i) {
    // Units are contiguous and ascending, so the first match is the right one. With units of 0x100
    // and 0x200 bytes from 0x1000, address 0x1150 is 0x150 into the first (no match) and 0x50 into
    // the second, giving index 1.
    if (addr - unit_start_[i] < unit_size_[i]) return static_cast<int>(i);
  }
  return -1;
}

bool NorFlash::Contains(kvr_addr addr, kvr_int32u len) const
{
  // The 64-bit sum keeps a huge len from wrapping into range. A zero len is accepted even at the
  // address just past the end.
  return addr >= base_ && std::uint64_t{addr - base_} + len <= data_.size();
}

bool NorFlash::IsErased(kvr_addr addr, kvr_int32u len) const
{
  if (!Contains(addr, len)) return false;
  for (kvr_int32u i = 0; i < len; ++i) {
    if (data_[addr - base_ + i] != erased_) return false;
  }
  return true;
}

void NorFlash::EraseAll()
{
  std::memset(data_.data(), erased_, data_.size());
  WriteBack(0U, Size());
}

bool NorFlash::Load(kvr_addr addr, const kvr_int8u *data, kvr_int32u len)
{
  if (!Contains(addr, len)) return false;
  std::memcpy(&data_[addr - base_], data, len);
  WriteBack(addr - base_, len);
  return true;
}

// Counts an operation and decides its fate; Program and the erase methods call it before changing
// anything. After CutAfter(2) the third operation is hit, and FailAt(3) picks the same one. A
// clean cut throws before counting, so further operations throw too while the count and the armed
// cut stay as they are. A torn cut is counted and left to the caller, which must throw PowerCut
// itself.
NorFlash::Step NorFlash::BeginOperation(bool *torn)
{
  *torn = false;
  if (cut_armed_ && ops_ == cut_after_) {
    if (!cut_torn_) throw PowerCut{};
    *torn = true;  // the caller does half its work, then the power goes
  }
  ++ops_;
  if (fail_at_ != 0U && ops_ == fail_at_) return Step::kFail;
  return Step::kGo;
}

bool NorFlash::Program(kvr_addr addr, const kvr_int8u *data, kvr_int32u len)
{
  bool torn = false;
  // Runs before the arguments are checked, so a refused call uses up an operation number as well.
  const Step step = BeginOperation(&torn);
  if (len == 0U || !Contains(addr, len) || addr % program_unit_ != 0U || len % program_unit_ != 0U || step == Step::kFail) {
    if (torn) throw PowerCut{};  // a refused or failing operation still loses its power
    return false;
  }
  // For a torn operation with 8-byte units, a len of 32 programs 4 / 2 = 2 units, or 16 bytes,
  // while a single unit is left unprogrammed.
  const kvr_int32u off = addr - base_;
  // A program unit is programmed as a whole or not at all: a torn operation did half its units.
  const kvr_int32u todo = torn ? (len / program_unit_ / 2U) * program_unit_ : len;
  bool was_erased = true;
  // With erased value 0xFF, writing 0x3C over 0xF0 leaves 0x30. With another erased value the bits
  // are ORed instead, so programming can only set them.
  for (kvr_int32u i = 0; i < todo; ++i) {
    if (data_[off + i] != erased_) was_erased = false;
    // NOR cells can only be cleared: bits that are already programmed stay programmed.
    data_[off + i] = static_cast<kvr_int8u>(erased_ == 0xFFU ? (data_[off + i] & data[i]) : (data_[off + i] | data[i]));
  }
  // Comes before the throw so that the backing file also holds the half-finished state.
  WriteBack(off, todo);
  if (torn) throw PowerCut{};
  // Both tests count: programming 0x0F over an existing 0x0F reads back correctly but still
  // returns false, because the byte was not erased.
  return was_erased && std::memcmp(&data_[off], data, len) == 0;
}

bool NorFlash::Program32(kvr_addr addr, kvr_int32u value)
{
  kvr_int8u b[4];
  // Shifting fixes the byte order whatever the host's: 0x11223344 is stored as 44 33 22 11.
  // Program refuses these four bytes if the program unit is 8.
  for (unsigned i = 0; i < 4U; ++i) b[i] = static_cast<kvr_int8u>(value >> (8U * i));
  return Program(addr, b, 4U);
}

bool NorFlash::Program64(kvr_addr addr, std::uint64_t value)
{
  kvr_int8u b[8];
  for (unsigned i = 0; i < 8U; ++i) b[i] = static_cast<kvr_int8u>(value >> (8U * i));
  return Program(addr, b, 8U);
}

bool NorFlash::EraseUnit(std::size_t index)
{
  bool torn = false;
  const Step step = BeginOperation(&torn);
  if (index >= unit_start_.size() || step == Step::kFail) {
    if (torn) throw PowerCut{};
    return false;
  }
  const kvr_int32u off = unit_start_[index] - base_;
  // A torn erase clears the front half only: of a 4096-byte unit, the first 2048 bytes.
  const kvr_int32u len = torn ? unit_size_[index] / 2U : unit_size_[index];
  std::memset(&data_[off], erased_, len);
  WriteBack(off, len);
  if (torn) throw PowerCut{};
  return true;
}

bool NorFlash::EraseUnitAt(kvr_addr addr)
{
  const int i = UnitIndexOf(addr);
  if (i < 0 || unit_start_[static_cast<std::size_t>(i)] != addr) {
    bool torn = false;
    (void)BeginOperation(&torn);  // a refused command still counts as an operation
    if (torn) throw PowerCut{};
    return false;
  }
  // EraseUnit does its own counting, so a valid command is still counted once.
  return EraseUnit(static_cast<std::size_t>(i));
}

bool NorFlash::AttachFile(const std::string &path, std::string *error)
{
  auto fail = [&](const std::string &what) {
    if (error != nullptr) *error = path + ": " + what;
    return false;
  };
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
  if (fd < 0) return fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return fail(std::strerror(errno));
  }
  if (st.st_size == 0) {
    // A newly created file is empty and lands here; the flash in memory is erased along with it.
    std::memset(data_.data(), erased_, data_.size());
    if (::pwrite(fd, data_.data(), data_.size(), 0) != static_cast<ssize_t>(data_.size())) {
      ::close(fd);
      return fail("cannot write the erased flash");
    }
  } else if (static_cast<std::uint64_t>(st.st_size) != data_.size()) {
    ::close(fd);
    return fail("holds " + std::to_string(st.st_size) + " bytes, the flash has " + std::to_string(data_.size()));
  } else if (::pread(fd, data_.data(), data_.size(), 0) != static_cast<ssize_t>(data_.size())) {
    ::close(fd);
    return fail("cannot read the flash contents");
  }
  // The descriptor is swapped only after the contents are in place, so a failed attach keeps the
  // earlier file in use.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  return true;
}

void NorFlash::WriteBack(kvr_int32u offset, kvr_int32u len)
{
  if (fd_ < 0 || len == 0U) return;
  if (::pwrite(fd_, &data_[offset], len, offset) != static_cast<ssize_t>(len)) {
    std::fprintf(stderr, "nor flash: cannot write back to its file: %s\n", std::strerror(errno));
    // Carrying on would let the file and the flash in memory drift apart unnoticed.
    std::abort();
  }
}

}  // namespace host
