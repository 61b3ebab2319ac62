// Register model of the STM32 flash controllers; see reg_flash.h.
#include "reg_flash.h"

#include <cstring>

#include "stm32_family.h"
#include "stm32_flash_regs.h"

namespace host::stm32 {
namespace {

namespace f1 = ::stm32::flash_f0f1f3;
namespace f4 = ::stm32::flash_f2f4f7;
namespace g0 = ::stm32::flash_g0l4;

constexpr kvr_int32u kLine = 16U;      // bytes per data cache line
constexpr unsigned kBusyReads = 2U;    // status reads that show an operation running

// A family value outside these cases falls to the G0/L4 design.
FlashController::Design DesignOf(kvr_int32u family)
{
  switch (family) {
    case KVR_STM32_F0:
    case KVR_STM32_F1:
    case KVR_STM32_F3: return FlashController::Design::kF0F1F3;
    case KVR_STM32_F2:
    case KVR_STM32_F4:
    case KVR_STM32_F7: return FlashController::Design::kF2F4F7;
    default: return FlashController::Design::kG0L4;
  }
}

// F767 in dual-bank mode: the sector (as SNB names it) and where it lies.
bool DualBankSector(kvr_int32u snb, kvr_addr *start, kvr_int32u *size)
{
  // SNB 0 to 11 names bank 1 and 16 to 27 names bank 2; other numbers return false and leave the
  // outputs untouched. SNB 21 gives n = 5 in bank 2, so it starts at 0x08120000 and is 0x20000
  // bytes long.
  const kvr_addr bank = (snb >= 16U) ? 0x08100000U : ::stm32::FLASH_BASE;
  const kvr_int32u n = (snb >= 16U) ? snb - 16U : snb;
  if (n > 11U || (snb > 11U && snb < 16U)) return false;
  if (n < 4U) {
    *start = bank + n * 0x4000U;
    *size = 0x4000U;
  } else if (n == 4U) {
    *start = bank + 0x10000U;
    *size = 0x10000U;
  } else {
    *start = bank + 0x20000U + (n - 5U) * 0x20000U;
    *size = 0x20000U;
  }
  return true;
}

}  // namespace

// The array is held by reference and must outlive the model. The design is fixed here from the
// family, so a later change of `family` would not change the register map.
FlashController::FlashController(NorFlash &flash_array, kvr_int32u chip_family, kvr_int32u chip_size_kb)
    : array(flash_array), family(chip_family), size_kb(chip_size_kb), design_(DesignOf(chip_family))
{
  // Reset supplies the family's starting values, above all the locked CR; the member defaults
  // alone would leave the controller unlocked.
  Reset();
}

kvr_addr FlashController::Base() const { return design_ == Design::kF2F4F7 ? f4::FLASH_R_BASE : f1::FLASH_R_BASE; }

kvr_int32u FlashController::LockBit() const
{
  switch (design_) {
    case Design::kF0F1F3: return f1::CR_LOCK;
    case Design::kF2F4F7: return f4::CR_LOCK;
    default: return g0::CR_LOCK;
  }
}

bool FlashController::Locked() const { return (cr_ & LockBit()) != 0U; }

// Masks `sr` down to the design's error bits, so a leftover EOP does not refuse the next
// operation.
kvr_int32u FlashController::ErrorFlags() const
{
  switch (design_) {
    case Design::kF0F1F3: return sr & f1::SR_ERRORS;
    case Design::kF2F4F7: return sr & f4::SR_ERRORS;
    default: return sr & g0::SR_ERRORS;
  }
}

// Faults are collected and never stop the run; a test has to look at the list itself.
void FlashController::Fault(const std::string &what) { faults.push_back(what); }

// Clears controller state only. The flash contents, the recorded operations and faults, the unlock
// and lock counts and the test hooks survive. half_addr_ and half_value_ may stay stale because
// half_pending_ guards their use.
void FlashController::Reset()
{
  cr_ = (design_ == Design::kG0L4) ? g0::CR_RESET : LockBit();
  sr = 0U;
  ar_ = 0U;
  key_step_ = 0;
  key_lockout_ = false;
  busy_reads_ = 0U;
  cfgbusy_reads_ = 0U;
  erratum_read_ = false;
  half_pending_ = false;
  cache_.clear();
  acr = 0U;
  if (family == KVR_STM32_F1) acr = f1::ACR_PRFTBE | (1U << 5);  // prefetch on and running
  if (family == KVR_STM32_L4) acr = g0::ACR_RESET_L4;
  if (family == KVR_STM32_G0) acr = g0::ACR_ICEN;
  // NDBANK set means the single-bank sector map. A test clears it in `optcr` to get the other
  // numbering, since Write has no case for OPTCR.
  optcr = (family == KVR_STM32_F7) ? f4::OPTCR_NDBANK : 0U;
}

// The model has no clock: an operation takes effect at once, and its busy time is used up by
// status reads. Code that starts a second operation without polling therefore meets a fault. On G0
// the CFGBSY count starts to run down only after the BSY count has reached zero.
void FlashController::StartBusy()
{
  busy_reads_ = kBusyReads;
  if (family == KVR_STM32_G0) cfgbusy_reads_ = 1U;
}

// Reading SR changes state: it counts the busy time down and sets EOP at its end. Key registers
// and other offsets without a case read as 0.
kvr_int32u FlashController::Read(kvr_addr offset)
{
  switch (design_) {
    case Design::kF0F1F3:
      if (offset == f1::SR) {
        // The copy is taken before EOP is set, so the read that uses up the last count still shows
        // BSY without the new EOP. With kBusyReads = 2, reads one and two show BSY and read three
        // shows EOP.
        kvr_int32u v = sr;
        // This read returns without touching busy_reads_, so after an erase the first read looks
        // idle, the next two show BSY and the fourth shows EOP. A driver that trusts the first
        // read goes on too early.
        if (erratum_read_) {
          erratum_read_ = false;  // the erase has started, BSY does not show yet
          return v;
        }
        if (busy_reads_ > 0U) {
          v |= f1::SR_BSY;
          if (--busy_reads_ == 0U) sr |= f1::SR_EOP;
        }
        return v;
      }
      if (offset == f1::CR) return cr_;
      if (offset == f1::ACR) return acr;
      return 0U;
    case Design::kF2F4F7:
      if (offset == f4::SR) {
        kvr_int32u v = sr;
        if (busy_reads_ > 0U) {
          v |= f4::SR_BSY;
          if (--busy_reads_ == 0U) sr |= f4::SR_EOP;
        }
        return v;
      }
      if (offset == f4::CR) return cr_;
      if (offset == f4::ACR) return acr;
      if (offset == f4::OPTCR) return optcr;
      return 0U;
    case Design::kG0L4:
      if (offset == g0::SR) {
        kvr_int32u v = sr;
        if (busy_reads_ > 0U) {
          v |= g0::SR_BSY;
          if (--busy_reads_ == 0U) sr |= g0::SR_EOP;
        } else if (cfgbusy_reads_ > 0U) {
          --cfgbusy_reads_;
          v |= g0::SR_CFGBSY;
        }
        // While a first word waits for its partner, G0 keeps showing CFGBSY, however often the
        // status is read.
        if (family == KVR_STM32_G0 && (half_pending_ || busy_reads_ > 0U)) v |= g0::SR_CFGBSY;
        return v;
      }
      if (offset == g0::CR) return cr_;
      if (offset == g0::ACR) return acr;
      return 0U;
  }
  return 0U;
}

// Picks the register by the design's own offsets, then hands keys, CR and ACR to their handlers.
// Offsets without a case are ignored.
void FlashController::Write(kvr_addr offset, kvr_int32u value)
{
  const kvr_addr keyr = design_ == Design::kG0L4 ? g0::KEYR : f1::KEYR;
  const kvr_addr sr_off = design_ == Design::kF0F1F3 ? f1::SR : (design_ == Design::kF2F4F7 ? f4::SR : g0::SR);
  const kvr_addr cr_off = design_ == Design::kF0F1F3 ? f1::CR : (design_ == Design::kF2F4F7 ? f4::CR : g0::CR);
  if (offset == keyr) {
    KeyWrite(value);
  } else if (offset == sr_off) {
    const kvr_int32u eop = design_ == Design::kF0F1F3 ? f1::SR_EOP : f4::SR_EOP;
    const kvr_int32u clearable = design_ == Design::kF0F1F3 ? f1::SR_ERRORS : (design_ == Design::kF2F4F7 ? f4::SR_ERRORS : g0::SR_ERRORS);
    // Ones clear, zeros leave a flag alone. BSY and CFGBSY are added by Read and not stored in
    // `sr`, so a write cannot end an operation.
    sr &= ~(value & (clearable | eop));
  } else if (offset == cr_off) {
    CrWrite(value);
  } else if (offset == 0U) {
    AcrWrite(value);
  } else if (design_ == Design::kF0F1F3 && offset == f1::AR) {
    // The address of a running erase must not move, so the write is recorded as a fault and
    // dropped.
    if (Busy()) {
      Fault("FLASH_AR written while busy");
      return;
    }
    ar_ = value;
  }
}

// Two-step sequence: KEY1 moves key_step_ to 1, then KEY2 clears the lock bit. Everything else,
// including a key written while unlocked, falls through to the lockout at the end, after which
// further keys are ignored silently until Reset.
void FlashController::KeyWrite(kvr_int32u value)
{
  if (key_lockout_) return;
  if (!Locked()) {
    Fault("key written while unlocked");
  } else if (key_step_ == 0 && value == ::stm32::FLASH_KEY1) {
    key_step_ = 1;
    return;
  } else if (key_step_ == 1 && value == ::stm32::FLASH_KEY2) {
    key_step_ = 0;
    cr_ &= ~LockBit();
    ++unlocks;
    return;
  } else {
    Fault("wrong key sequence");
  }
  // A wrong sequence keeps the controller locked until the next reset.
  key_step_ = 0;
  key_lockout_ = true;
  cr_ |= LockBit();
}

void FlashController::AcrWrite(kvr_int32u value)
{
  // Both the old and the new DCEN must be off, so emptying the cache takes separate writes: first
  // turn DCEN off, then write DCRST with DCEN still 0, then turn the cache on again. Turning it
  // off and resetting it in one write is a fault and keeps the old lines.
  const bool cached = (family == KVR_STM32_F2 || family == KVR_STM32_F4 || family == KVR_STM32_L4);
  if (cached && (value & g0::ACR_DCRST) != 0U) {
    // The reset empties the data cache only while the cache is off.
    if ((value & g0::ACR_DCEN) != 0U || (acr & g0::ACR_DCEN) != 0U) {
      Fault("data cache reset while the cache is on");
    } else {
      cache_.clear();
    }
  }
  acr = value;
}

// The order matters: a busy controller refuses the write, a locked one ignores it, and only then
// is the value stored and an erase started. Programming is not started here; PG just permits later
// array writes.
void FlashController::CrWrite(kvr_int32u value)
{
  if (Busy() || (family == KVR_STM32_G0 && (cfgbusy_reads_ > 0U || half_pending_))) {
    Fault("FLASH_CR written while busy");
    return;
  }
  kvr_int32u ops_bits = 0U, strt = 0U;
  switch (design_) {
    case Design::kF0F1F3: ops_bits = f1::CR_PG | f1::CR_PER | f1::CR_MER | f1::CR_STRT; strt = f1::CR_STRT; break;
    case Design::kF2F4F7: ops_bits = f4::CR_PG | f4::CR_SER | f4::CR_MER | f4::CR_STRT; strt = f4::CR_STRT; break;
    case Design::kG0L4: ops_bits = g0::CR_PG | g0::CR_PER | g0::CR_MER1 | g0::CR_STRT; strt = g0::CR_STRT; break;
  }
  if (Locked()) {
    if ((value & ops_bits) != 0U) Fault("flash operation requested while locked");
    return;  // the register ignores writes while locked
  }
  // STRT is never stored, so CR reads back without it and each write that carries it starts a new
  // erase.
  cr_ = value & ~strt;
  // The line above has already locked the controller; this one only counts it.
  if ((value & LockBit()) != 0U) ++locks;
  if ((value & strt) == 0U) return;

  switch (design_) {
    case Design::kF0F1F3: {
      // A mass erase is not carried out by any design here: MER with STRT but without the page or
      // sector bit ends as a fault.
      if ((cr_ & f1::CR_PER) == 0U) {
        Fault("STRT without PER");
        return;
      }
      // AR may point anywhere inside a page. With 0x800-byte pages, 0x08000C10 is moved down to
      // 0x08000800. An address outside the array is passed on unchanged, and EraseUnitAt then
      // raises the error flag.
      const int unit = array.UnitIndexOf(ar_);
      EraseUnitAt(unit < 0 ? ar_ : array.UnitStart(static_cast<std::size_t>(unit)), f1::SR_WRPRTERR);
      StartBusy();
      erratum_read_ = true;
      return;
    }
    case Design::kF2F4F7: {
      if ((cr_ & f4::CR_SER) == 0U) {
        Fault("STRT without SER");
        return;
      }
      // Recorded before the checks below, so refused sector erases are listed too.
      erase_psize.push_back(cr_ & f4::CR_PSIZE);
      StartBusy();
      if (ErrorFlags() != 0U) {
        sr |= f4::SR_PGSERR;  // an earlier error still set: the sequence is refused
        return;
      }
      const kvr_int32u snb = (cr_ & f4::CR_SNB) >> f4::CR_SNB_SHIFT;
      // The array's units follow the single-bank map, so dual-bank numbers need their own lookup.
      // SNB 5 means 0x08020000 in dual-bank mode but 0x08040000 in the single-bank units.
      if (family == KVR_STM32_F7 && size_kb >= 2048U && (optcr & f4::OPTCR_NDBANK) == 0U) {
        // Dual-bank mode: the number names a sector of the other map.
        kvr_addr start = 0U;
        kvr_int32u size = 0U;
        if (!DualBankSector(snb, &start, &size)) {
          sr |= f4::SR_PGSERR;
          return;
        }
        // The bytes are filled directly because a 0x4000-byte sector is smaller than the array's
        // 0x8000-byte units, which EraseUnit could not split.
        std::memset(&array.Bytes()[start - array.Base()], array.ErasedValue(), size);
        ops.push_back({'E', start});
        return;
      }
      if (snb >= array.UnitCount()) {
        sr |= f4::SR_PGSERR;
        return;
      }
      EraseUnitAt(array.UnitStart(snb), f4::SR_OPERR);
      return;
    }
    case Design::kG0L4: {
      if ((cr_ & g0::CR_PER) == 0U) {
        Fault("STRT without PER");
        return;
      }
      StartBusy();
      const bool l4 = family == KVR_STM32_L4;
      const kvr_int32u page = (cr_ & (l4 ? g0::CR_PNB_L4 : g0::CR_PNB_G0)) >> g0::CR_PNB_SHIFT;
      const bool bank2 = l4 && (cr_ & g0::CR_BKER) != 0U;
      // Pages and banks are noted before the checks below, so a refused erase appears here but not
      // in `ops`.
      erase_pages.push_back(page);
      if (l4) erase_banks.push_back(bank2 ? 2U : 1U);
      // OPTVERR, RDERR and OPERR are left out: these flags do not block a page erase.
      if ((ErrorFlags() & ~(g0::SR_OPTVERR | g0::SR_RDERR | g0::SR_OPERR)) != 0U) {
        sr |= g0::SR_PGSERR;
        return;
      }
      // On L4 the page number counts within one bank, so the limit is half the flash; G0 is taken
      // as a single bank.
      const kvr_int32u bank_size = l4 ? size_kb * 1024U / 2U : size_kb * 1024U;
      if (page * g0::PAGE_SIZE >= bank_size) {
        sr |= g0::SR_PGSERR;
        return;
      }
      // L4: bank 1 lies at the start of flash unless SYSCFG swaps the banks.
      const bool swapped = l4 && banks_swapped && banks_swapped();
      // The comparison works as an exclusive or: a swap turns the bank choice round. On a 512 KB
      // L4 with 0x800-byte pages, BKER with page 3 erases 0x08041800 unswapped and 0x08001800
      // swapped.
      const kvr_addr addr = ::stm32::FLASH_BASE + ((bank2 != swapped) ? bank_size : 0U) + page * g0::PAGE_SIZE;
      EraseUnitAt(addr, g0::SR_OPERR);
      return;
    }
  }
}

// Erases exactly one unit, whose start must equal `addr`; otherwise, or when the array reports a
// failure, the caller's flag is raised and nothing is added to `ops`. The cache is left alone,
// which is how stale data arises.
void FlashController::EraseUnitAt(kvr_addr addr, kvr_int32u error_flag)
{
  const int unit = array.UnitIndexOf(addr);
  if (unit < 0 || array.UnitStart(static_cast<std::size_t>(unit)) != addr) {
    sr |= error_flag;
    return;
  }
  if (array.EraseUnit(static_cast<std::size_t>(unit))) {
    ops.push_back({'E', addr});
  } else {
    sr |= error_flag;
  }
}

// Expects one whole program unit that the caller has checked. A zero error_flag makes a failure
// silent, which the F2/F4/F7 path uses when it programs over data.
void FlashController::Program(kvr_addr addr, const kvr_int8u *data, unsigned len, kvr_int32u error_flag)
{
  if (array.Program(addr, data, len)) {
    ops.push_back({'P', addr});
  } else if (report_program_errors) {
    sr |= error_flag;
  }
  // The cache takes what the array now holds, not `data`: programming only clears bits, so the two
  // can differ. This must follow the array write.
  CacheUpdate(addr, &array.Bytes()[addr - array.Base()], len);
  StartBusy();
}

// Checks the store against the design's rules, then hands one program unit to Program. Refusals
// leave the array unchanged.
void FlashController::ArrayWrite(kvr_addr addr, kvr_int32u value, unsigned size)
{
  if (Busy()) {
    Fault("flash written while busy");
    return;
  }
  kvr_int8u bytes[8];
  // Little-endian: 0x11223344 becomes 44 33 22 11. The upper four bytes are filled only for a
  // G0/L4 double word.
  for (unsigned i = 0; i < 4U; ++i) bytes[i] = static_cast<kvr_int8u>(value >> (8U * i));
  switch (design_) {
    case Design::kF0F1F3: {
      if (Locked() || (cr_ & f1::CR_PG) == 0U) {
        Fault("flash written without PG");
        return;
      }
      if (size != 2U || (addr & 1U) != 0U) {
        Fault("flash programmed with a store of " + std::to_string(size) + " bytes");
        return;
      }
      // A half-word that is not erased is left alone (writing 0x0000 over it is allowed).
      if (!array.IsErased(addr, 2U) && (value & 0xFFFFU) != 0U) {
        sr |= f1::SR_PGERR;
        // The refused half-word still runs through the busy time, so a driver sees PGERR by
        // polling as usual.
        StartBusy();
        return;
      }
      Program(addr, bytes, 2U, f1::SR_PGERR);
      return;
    }
    case Design::kF2F4F7: {
      if (Locked() || (cr_ & f4::CR_PG) == 0U) {
        sr |= f4::SR_PGSERR;
        Fault("flash written without PG");
        return;
      }
      // PSIZE is a power of two: 0 gives 1 byte, 2 gives 4 bytes.
      const unsigned width = 1U << ((cr_ & f4::CR_PSIZE) >> f4::CR_PSIZE_SHIFT);
      if (ErrorFlags() != 0U) {
        sr |= f4::SR_PGSERR;
        return;
      }
      if (size != width) {
        sr |= f4::SR_PGPERR;
        return;
      }
      // FamilyFlash sets a 4-byte program unit for this design, so a byte store with PSIZE 0
      // passes the width check and is stopped here.
      if (addr % size != 0U || size != array.ProgramUnit()) {
        sr |= f4::SR_PGAERR;
        return;
      }
      // Programming over data clears bits and raises nothing: only the read-back tells.
      const bool erased = array.IsErased(addr, size);
      Program(addr, bytes, size, erased ? f4::SR_OPERR : 0U);
      return;
    }
    case Design::kG0L4: {
      if (Locked() || (cr_ & g0::CR_PG) == 0U) {
        sr |= g0::SR_PGSERR;
        Fault("flash written without PG");
        return;
      }
      if (size != 4U) {
        sr |= g0::SR_SIZERR;
        half_pending_ = false;
        return;
      }
      if ((ErrorFlags() & (g0::SR_PROGERR | g0::SR_SIZERR | g0::SR_PGAERR | g0::SR_WRPERR | g0::SR_MISERR |
                           g0::SR_FASTERR)) != 0U) {
        sr |= g0::SR_PGSERR;
        return;
      }
      // The first word is only held, and must lie on an 8-byte boundary. The array changes when
      // the second word arrives at the next address.
      if (!half_pending_) {
        if ((addr & 7U) != 0U) {
          sr |= g0::SR_PGAERR;
          return;
        }
        half_pending_ = true;
        half_addr_ = addr;
        half_value_ = value;
        return;
      }
      // Cleared before the address check, so a wrong second word discards the first and the pair
      // must be sent again.
      half_pending_ = false;
      if (addr != half_addr_ + 4U) {
        sr |= g0::SR_PGAERR;
        return;
      }
      // `bytes` holds the second word at this point. Each byte moves to the upper half before the
      // first word overwrites it; 0x11223344 then 0x55667788 gives 44 33 22 11 88 77 66 55.
      for (unsigned i = 0; i < 4U; ++i) {
        bytes[4U + i] = bytes[i];
        bytes[i] = static_cast<kvr_int8u>(half_value_ >> (8U * i));
      }
      if (!array.IsErased(half_addr_, 8U)) {
        sr |= g0::SR_PROGERR;
        StartBusy();
        return;
      }
      Program(half_addr_, bytes, 8U, g0::SR_PROGERR);
      return;
    }
  }
}

bool FlashController::CacheOn() const
{
  const bool cached = family == KVR_STM32_F2 || family == KVR_STM32_F4 || family == KVR_STM32_L4;
  return cached && (acr & g0::ACR_DCEN) != 0U;
}

void FlashController::CacheUpdate(kvr_addr addr, const kvr_int8u *data, unsigned len)
{
  // Programming goes through the cache: lines it holds take the new contents.
  for (unsigned i = 0; i < len; ++i) {
    // Works byte by byte, so a unit may cross lines: 0x08000014 is byte 4 of the line at
    // 0x08000010. Lines not held are not loaded, and held ones are updated even while the cache is
    // off.
    auto it = cache_.find((addr + i) & ~(kLine - 1U));
    if (it != cache_.end()) it->second[(addr + i) & (kLine - 1U)] = data[i];
  }
}

// Assembles up to 4 bytes, lowest address first, at any alignment. The whole range must lie inside
// the array, as nothing here checks it.
kvr_int32u FlashController::ArrayRead(kvr_addr addr, unsigned size)
{
  kvr_int32u v = 0U;
  for (unsigned i = 0; i < size; ++i) {
    const kvr_addr a = addr + i;
    kvr_int8u byte = array.Bytes()[a - array.Base()];
    if (CacheOn()) {
      const kvr_addr line = a & ~(kLine - 1U);
      auto it = cache_.find(line);
      // A miss copies the whole line. From then on reads come from that copy, so after an erase
      // the old bytes are returned until AcrWrite empties the cache.
      if (it == cache_.end()) {
        const kvr_int32u off = line - array.Base();
        it = cache_.emplace(line, std::vector<kvr_int8u>(array.Bytes().begin() + off, array.Bytes().begin() + off + kLine)).first;
      }
      byte = it->second[a & (kLine - 1U)];
    }
    v |= static_cast<kvr_int32u>(byte) << (8U * i);
  }
  return v;
}

NorFlash::Geometry FamilyFlash(kvr_int32u family, kvr_int32u size_kb)
{
  NorFlash::Geometry g{::stm32::FLASH_BASE, {}, 2U, 0xFFU};
  if (DesignOf(family) == FlashController::Design::kF2F4F7) {
    // Four small sectors, one of four times their size, then sectors of eight times it.
    const kvr_int32u small = (family == KVR_STM32_F7) ? 0x8000U : 0x4000U;
    g.erase_units.assign(4U, small);
    g.erase_units.push_back(4U * small);
    const kvr_int32u big = 8U * small;
    // The first five sectors fill eight small ones, so counting starts there. F4 with 512 KB:
    // steps at 0x20000, 0x40000 and 0x60000 add three big sectors, eight in all.
    for (kvr_int32u used = 8U * small; used < size_kb * 1024U; used += big) g.erase_units.push_back(big);
    g.program_unit = 4U;
  } else {
    // F1 with 128 KB gets 128 pages of 0x400 bytes; with 256 KB it gets 128 pages of 0x800.
    const bool small_pages = (family == KVR_STM32_F1 && size_kb <= 128U) || (family == KVR_STM32_F0 && size_kb <= 64U);
    const kvr_int32u page = small_pages ? 0x400U : 0x800U;
    g.erase_units = NorFlash::Uniform(size_kb * 1024U / page, page);
    // ArrayWrite programs in these same sizes: 8 bytes for G0/L4, a half-word for F0/F1/F3.
    g.program_unit = (DesignOf(family) == FlashController::Design::kG0L4) ? 8U : 2U;
  }
  return g;
}

}  // namespace host::stm32
