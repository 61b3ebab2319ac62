// Byte, half-word and word accesses at arbitrary offsets of a simulated region land in its
// buffer exactly as little-endian stores would.
#include <cstdint>
#include <cstring>

#include "host_sim.h"
#include "kvr_mem.h"

namespace {
kvr_int8u sim[256];
kvr_int8u model[256];
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  static bool mapped = false;
  if (!mapped) {
    host::MapMemory(0x20000000U, sizeof sim, sim, "ram");
    mapped = true;
  }
  // Both buffers outlive a call, so each input starts them from zero.
  std::memset(sim, 0, sizeof sim);
  std::memset(model, 0, sizeof model);
  for (std::size_t i = 0; i + 6 <= size; i += 6) {
    const unsigned kind = data[i] % 3U;
    const unsigned width = 1U << kind;
    // For a word the divisor is 253, so off is at most 252 and the access ends at byte 255, the
    // last of the region.
    const unsigned off = data[i + 1] % (sizeof sim - width + 1U);
    kvr_int32u v;
    std::memcpy(&v, &data[i + 2], 4);
    const kvr_addr a = 0x20000000U + off;
    if (kind == 0) MemWrite8(a, static_cast<kvr_int8u>(v));
    if (kind == 1) MemWrite16(a, static_cast<kvr_int16u>(v));
    if (kind == 2) MemWrite32(a, v);
    // With v = 0x11223344 and width 2, off gets 0x44 and off + 1 gets 0x33.
    for (unsigned b = 0; b < width; ++b) model[off + b] = static_cast<kvr_int8u>(v >> (8U * b));
    // Comparing all 256 bytes also catches a store that spills beyond its width.
    if (std::memcmp(sim, model, sizeof sim) != 0) __builtin_trap();
    if (MemRead8(a) != model[off]) __builtin_trap();
  }
  return 0;
}
