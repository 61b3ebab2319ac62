// Host-chosen addresses, lengths and data into the flash layer, with power cuts between any
// operations: nothing outside the user program area ever changes, and a request that does not
// lie wholly inside it is refused and changes nothing.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "boot.h"
#include "flash.h"
#include "host_sim.h"
#include "kvr_mem.h"
#include "nor_flash.h"
#include "stm32_sim.h"

namespace {

constexpr kvr_int32u kFlashKb = 64U;
constexpr kvr_addr kBase = flashLayout[0].sector_start;
// The range checks below treat this as the last usable byte, not one past it.
constexpr kvr_addr kEnd = FLASH_END_ADDRESS;

struct Reader {
  const uint8_t *p;
  size_t n;
  // Once the input runs out this returns 0 and leaves p alone, so an operation cut short still
  // gets all its operands.
  uint8_t Byte() { return n > 0 ? (--n, *p++) : 0U; }
  kvr_int32u Word() { return Byte() | (Byte() << 8) | (Byte() << 16) | (static_cast<kvr_int32u>(Byte()) << 24); }
};

host::NorFlash &Chip()
{
  // Built on the first call and kept for the whole process, so each input has to reset the chip's
  // contents itself.
  static std::unique_ptr<host::NorFlash> flash = [] {
    host::UnmapAll();
    auto f = std::make_unique<host::NorFlash>(host::stm32::ChipFlash(kFlashKb));
    return f;
  }();
  return *flash;
}

void Check(bool ok)
{
  if (!ok) std::abort();
}

bool OutsideUnchanged(const std::vector<kvr_int8u> &before)
{
  const host::NorFlash &f = Chip();
  return std::equal(before.begin(), before.end(), f.Bytes().begin());
}

// An address near the user area most of the time, anywhere otherwise.
kvr_addr PickAddress(Reader &r)
{
  const uint8_t how = r.Byte();
  const kvr_int32u w = r.Word();
  if ((how & 3U) == 0U) return w;
  if ((how & 3U) == 1U) return kEnd - (w & 0x3FFU);
  // Spans 0x400 bytes below kBase to 0x3FF past kEnd: a remainder of 0 gives kBase - 0x400, and
  // 0x400 gives kBase itself.
  return kBase + (w % (kEnd - kBase + 0x800U)) - 0x400U;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  host::NorFlash &f = Chip();
  f.ClearFaults();
  f.EraseAll();
  // A pattern instead of erased bytes makes a stray erase below kBase show up as well as a stray
  // write. It has to follow EraseAll and precede the snapshot.
  for (kvr_addr a = f.Base(); a < kBase; ++a) f.Bytes()[a - f.Base()] = static_cast<kvr_int8u>(a * 13U);
  host::stm32::Install(&f, kFlashKb);
  static std::vector<kvr_int8u> before;
  before.assign(f.Bytes().begin(), f.Bytes().begin() + (kBase - f.Base()));
  NvmInit();
  Reader r{data, size};
  static kvr_int8u payload[256];
  while (r.n > 0) {
    const uint8_t op = r.Byte() % 6U;
    try {
      switch (op) {
        case 0: NvmInit(); break;
        case 1: {
          const kvr_addr addr = PickAddress(r);
          const kvr_int32u len = (r.Byte() & 1U) ? r.Word() : r.Byte() | (r.Byte() << 8);
          // Subtracting rather than adding keeps a huge len from wrapping past the check. With
          // addr == kEnd, len 1 gives 0 <= 0 and is inside, len 2 gives 1 <= 0 and is not. The len
          // > 0U test comes first because len - 1U wraps for 0.
          const bool inside = len > 0U && addr >= kBase && addr <= kEnd && len - 1U <= kEnd - addr;
          const std::uint64_t ops = f.Operations();
          const kvr_bool ok = NvmErase(addr, len);
          if (!inside) Check(ok == KVR_FALSE && f.Operations() == ops);
          break;
        }
        case 2: {
          const kvr_addr addr = PickAddress(r);
          const kvr_int32u len = r.Byte();
          for (kvr_int32u i = 0; i < len; ++i) payload[i] = r.Byte();
          const bool inside = len > 0U && addr >= kBase && addr <= kEnd && len - 1U <= kEnd - addr;
          const std::uint64_t ops = f.Operations();
          const kvr_bool ok = NvmWrite(addr, len, payload);
          if (!inside) Check(ok == KVR_FALSE && f.Operations() == ops);
          break;
        }
        case 3: (void)NvmDone(); break;
        case 4: f.CutAfter(f.Operations() + r.Byte(), (r.Byte() & 1U) != 0U); break;
        default: (void)NvmVerifyChecksum(); break;
      }
    } catch (const host::PowerCut &) {
      // The chip is not erased here, so NvmInit starts from whatever the cut left in the flash.
      f.ClearFaults();
      NvmInit();  // the next boot
    }
  }
  Check(OutsideUnchanged(before));
  return 0;
}
