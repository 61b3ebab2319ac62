// A simulated NOR flash for host builds: erased bytes read the erased value, programming can
// only clear bits, a unit that is not erased fails read-back, erase works on the real erase
// units (which may differ in size), and a fault or a power cut can be injected at the N-th
// operation. The flash maps itself into the simulated memory map, so the code under test reads
// it through the ordinary memory helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvr_types.h"

namespace host {

class NorFlash {
 public:
  struct Geometry {
    kvr_addr base;
    std::vector<kvr_int32u> erase_units;  // sizes from `base` on, in address order
    kvr_int32u program_unit;              // smallest programmable unit in bytes
    kvr_int8u erased_value = 0xFFU;
  };

  // `count` erase units of `size` bytes each.
  static std::vector<kvr_int32u> Uniform(kvr_int32u count, kvr_int32u size);

  NorFlash(const Geometry &geometry, const char *name = "flash");
  ~NorFlash();
  NorFlash(const NorFlash &) = delete;
  NorFlash &operator=(const NorFlash &) = delete;

  // ---- the operations a flash controller performs; each one counts as one operation ----
  // Programs `len` bytes (a multiple of the program unit, aligned to it, inside the flash).
  // Bits can only be cleared: the result is old AND new. Returns false when any addressed byte
  // was not erased, when the result differs from `data`, on a refused range, or on a fault.
  bool Program(kvr_addr addr, const kvr_int8u *data, kvr_int32u len);
  bool Program32(kvr_addr addr, kvr_int32u value);  // little-endian helpers
  bool Program64(kvr_addr addr, std::uint64_t value);
  // Erases the erase unit that starts at `addr`; false when no unit starts there or on a fault.
  bool EraseUnitAt(kvr_addr addr);
  bool EraseUnit(std::size_t index);

  // ---- geometry ----
  kvr_addr Base() const { return base_; }
  kvr_int32u Size() const { return static_cast<kvr_int32u>(data_.size()); }
  kvr_int32u ProgramUnit() const { return program_unit_; }
  kvr_int8u ErasedValue() const { return erased_; }
  std::size_t UnitCount() const { return unit_start_.size(); }
  kvr_addr UnitStart(std::size_t index) const { return unit_start_.at(index); }
  kvr_int32u UnitSize(std::size_t index) const { return unit_size_.at(index); }
  // Index of the erase unit holding `addr`, or -1 outside the flash.
  int UnitIndexOf(kvr_addr addr) const;
  bool Contains(kvr_addr addr, kvr_int32u len) const;

  // ---- contents (test side; these do not count as operations) ----
  std::vector<kvr_int8u> &Bytes() { return data_; }
  const std::vector<kvr_int8u> &Bytes() const { return data_; }
  kvr_int8u At(kvr_addr addr) const { return data_.at(addr - base_); }
  bool IsErased(kvr_addr addr, kvr_int32u len) const;
  void EraseAll();  // back to all erased, no operation counted
  // Overwrites bytes as a programming tool loads an image (no operation counted, no NOR
  // rule applied), and into the backing file. False when the range is outside the flash.
  bool Load(kvr_addr addr, const kvr_int8u *data, kvr_int32u len);

  // ---- fault injection ----
  // Operations performed since construction (or ResetCounter).
  std::uint64_t Operations() const { return ops_; }
  void ResetCounter() { ops_ = 0U; }
  // The operation with this 1-based number fails without changing the flash.
  void FailAt(std::uint64_t n) { fail_at_ = n; }
  // The power goes after `n` operations have completed: operation n+1 throws host::PowerCut.
  // With `torn` it has done half its work first (half the program units programmed, half the
  // erase unit erased), as an interrupted operation may leave it.
  void CutAfter(std::uint64_t n, bool torn = false)
  {
    cut_after_ = n;
    cut_armed_ = true;
    cut_torn_ = torn;
  }
  void ClearFaults()
  {
    fail_at_ = 0U;
    cut_armed_ = false;
  }

  // ---- backing file ----
  // Loads the flash from `path` (created erased when missing, refused when its size differs)
  // and writes every change back to it after each operation. Returns false on an I/O error.
  bool AttachFile(const std::string &path, std::string *error = nullptr);

 private:
  enum class Step { kGo, kFail };
  Step BeginOperation(bool *torn);
  void WriteBack(kvr_int32u offset, kvr_int32u len);

  kvr_addr base_;
  kvr_int32u program_unit_;
  kvr_int8u erased_;
  std::vector<kvr_int8u> data_;
  std::vector<kvr_addr> unit_start_;
  std::vector<kvr_int32u> unit_size_;
  std::uint64_t ops_ = 0U;
  std::uint64_t fail_at_ = 0U;
  std::uint64_t cut_after_ = 0U;
  bool cut_armed_ = false;
  bool cut_torn_ = false;
  int fd_ = -1;
};

}  // namespace host
