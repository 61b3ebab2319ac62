// A register-level model of the STM32 embedded flash controller in front of the chip's flash
// array (a NorFlash), for all three controller designs: the F0/F1/F3 one (half-words, pages
// by address), the F2/F4/F7 one (PSIZE, sectors by number, the F7 bank option) and the G0/L4
// one (double words, pages by index, banks, CFGBSY). It keeps what the reference manuals give:
// the key sequence and the lock, BSY (and CFGBSY) for some status reads after an operation
// starts, error flags that clear by writing 1 and refuse the next operation while set,
// programming that only clears bits, erase by the chip's own units, and on F2/F4 and L4 a data
// cache that keeps serving what it held before an erase until it is reset. Misuse that the
// chip punishes (a wrong key, a register written while busy, a store of the wrong width) is
// recorded in `faults`. One model serves the host tests (through the memory helpers) and the
// emulator (through its bus).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "device.h"
#include "kvr_types.h"
#include "nor_flash.h"

namespace host::stm32 {

class FlashController : public host::Device {
 public:
  enum class Design { kF0F1F3, kF2F4F7, kG0L4 };

  struct Op {
    char kind;      // 'P' one unit programmed, 'E' one erase unit erased
    kvr_addr addr;  // the unit's address
  };

  // `family` is one of the KVR_STM32_* values; `size_kb` the chip's flash size.
  FlashController(NorFlash &array, kvr_int32u family, kvr_int32u size_kb);

  // The controller's registers, by offset from its base.
  kvr_int32u Read(kvr_addr offset) override;
  void Write(kvr_addr offset, kvr_int32u value) override;
  // The CPU's accesses to the flash array.
  kvr_int32u ArrayRead(kvr_addr addr, unsigned size);
  void ArrayWrite(kvr_addr addr, kvr_int32u value, unsigned size);
  // Back to the state after a system reset (locked, flags clear, caches empty).
  void Reset();

  kvr_addr Base() const;
  Design design() const { return design_; }

  // ---- test side ----
  NorFlash &array;
  kvr_int32u family;
  kvr_int32u size_kb;
  kvr_int32u sr = 0U;     // flags a test may preset (stale flags after reset)
  kvr_int32u acr = 0U;
  kvr_int32u optcr = 0U;  // F7: nDBANK
  bool report_program_errors = true;   // false: a failed unit raises no flag, as a silent cell fault
  std::function<bool()> banks_swapped;  // L4: SYSCFG_MEMRMP.FB_MODE
  int unlocks = 0;
  int locks = 0;
  std::vector<Op> ops;                  // operations performed, in order
  std::vector<kvr_int32u> erase_pages;  // G0, L4: PNB of every page erase started
  std::vector<kvr_int32u> erase_banks;  // L4: 1 or 2 for every page erase started
  std::vector<kvr_int32u> erase_psize;  // F2, F4, F7: PSIZE of every sector erase started
  std::vector<std::string> faults;      // misuse the chip would punish

 private:
  bool Busy() const { return busy_reads_ > 0U; }
  bool Locked() const;
  kvr_int32u LockBit() const;
  kvr_int32u ErrorFlags() const;
  void Fault(const std::string &what);
  void StartBusy();
  void KeyWrite(kvr_int32u value);
  void CrWrite(kvr_int32u value);
  void AcrWrite(kvr_int32u value);
  void EraseUnitAt(kvr_addr addr, kvr_int32u error_flag);
  void Program(kvr_addr addr, const kvr_int8u *data, unsigned len, kvr_int32u error_flag);
  bool CacheOn() const;
  void CacheUpdate(kvr_addr addr, const kvr_int8u *data, unsigned len);

  Design design_;
  kvr_int32u cr_ = 0U;
  kvr_int32u ar_ = 0U;
  int key_step_ = 0;        // 1 after KEY1
  bool key_lockout_ = false;  // a wrong key: locked until reset
  unsigned busy_reads_ = 0U;     // status reads that still show BSY
  unsigned cfgbusy_reads_ = 0U;  // G0: status reads that still show CFGBSY
  bool erratum_read_ = false;    // F0/F1/F3: the first status read after STRT misses BSY
  bool half_pending_ = false;    // G0/L4: the first word of a double word taken
  kvr_addr half_addr_ = 0U;
  kvr_int32u half_value_ = 0U;
  std::map<kvr_addr, std::vector<kvr_int8u>> cache_;  // data cache lines by address
};

// The flash array of a chip of `family` (KVR_STM32_*) with `size_kb` of flash at 0x08000000:
// its erase units (pages or sectors) and program unit.
NorFlash::Geometry FamilyFlash(kvr_int32u family, kvr_int32u size_kb);

}  // namespace host::stm32
