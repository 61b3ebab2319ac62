// The serial frame receiver fed arbitrary characters with arbitrary poll timing: every
// delivered packet has a length of 1 to 64, consists of the characters that followed its
// length byte, and nothing is written past the 65-byte buffer (AddressSanitizer watches
// the exact-size global buffer).
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "rs232_frame.h"

namespace {
std::uint8_t packet[65];
std::deque<std::uint8_t> line;
std::vector<std::uint8_t> consumed;  // characters the receiver has read, in order
std::uint32_t clock_ms;

std::uint8_t Read(std::uint8_t *data)
{
  if (line.empty()) return 0U;
  *data = line.front();
  line.pop_front();
  consumed.push_back(*data);
  return 1U;
}
std::uint32_t Now() { return clock_ms; }
}  // namespace

// Input: pairs of (operation, value). Operation bits 0-1: 0 a character arrives, 1 the
// clock moves on by value ms (times 4 with bit 2), 2 one poll, 3 value polls. The first
// four bytes set the start time, so counter wrap-around is explored too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  tRs232FrameRx rx = {packet, 64U, 0U, 0U, 0U};
  line.clear();
  consumed.clear();
  clock_ms = 0U;
  std::size_t i = 0;
  if (size >= 4) {
    std::memcpy(&clock_ms, data, 4);
    i = 4;
  }
  for (; i + 1 < size; i += 2) {
    const std::uint8_t op = data[i];
    const std::uint8_t value = data[i + 1];
    int polls = 0;
    switch (op & 3U) {
      case 0: line.push_back(value); break;
      case 1: clock_ms += (op & 4U) ? 4U * value : value; break;
      case 2: polls = 1; break;
      default: polls = value; break;
    }
    for (int p = 0; p < polls; p++) {
      const std::uint8_t n = Rs232FrameReceive(&rx, Read, Now);
      if (n == 0U) continue;
      if (n > 64U) __builtin_trap();
      if (consumed.size() < n + 1U) __builtin_trap();
      const std::size_t first = consumed.size() - n;
      if (consumed[first - 1] != n) __builtin_trap();
      if (std::memcmp(&consumed[first], packet + 1, n) != 0) __builtin_trap();
      if (rx.in_progress != 0U) __builtin_trap();
    }
  }
  return 0;
}
