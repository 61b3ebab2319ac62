// The S-record parser on arbitrary lines, and whole file updates of arbitrary files: no
// read past a line, no write past the 128-byte data buffer, no record past 2^32, and
// nothing sealed from a file that was not programmed completely.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "boot.h"
#include "fake_ff.h"
#include "fake_port.h"
#include "hook_state.h"
#include "host_sim.h"

namespace {

void ParseOneLine(const std::uint8_t *data, std::size_t size)
{
  // Exactly as long as the bytes given plus the NUL, so any over-read is caught.
  const std::size_t len = size < 255 ? size : 255;
  std::unique_ptr<kvr_char[]> line(new kvr_char[len + 1]);
  std::memcpy(line.get(), data, len);
  line[len] = 0;
  std::unique_ptr<kvr_int8u[]> out(new kvr_int8u[128]);
  kvr_addr address = 0;
  const tSrecLineType type = FileSrecGetLineType(line.get());
  const kvr_bool ok = FileSrecVerifyChecksum(line.get());
  const kvr_int16s n = FileSrecParseLine(line.get(), &address, out.get());
  if (n > 128 || n < -1) __builtin_trap();
  if (type == LINE_TYPE_UNSUPPORTED && n != 0) __builtin_trap();
  if (n >= 0 && type != LINE_TYPE_UNSUPPORTED && ok != KVR_TRUE) __builtin_trap();
  if (n > 0 && static_cast<std::uint64_t>(address) + static_cast<std::uint64_t>(n) > 0x100000000ULL) __builtin_trap();
}

void RunUpdate(const std::uint8_t *data, std::size_t size)
{
  fake::Reset();
  fakefs::Reset();
  filetest::ResetHooks();
  fakefs::fs().content.assign(reinterpret_cast<const char *>(data), size);
  FileInit();
  filetest::hooks().request = true;
  if (FileHandleFirmwareUpdateRequest() != KVR_TRUE) __builtin_trap();
  std::size_t steps = 0;
  while (FileIsIdle() == KVR_FALSE) {
    FileTask();
    if (++steps > size + size + 8) __builtin_trap();   // one line or more per step
  }
  const bool sealed = !fake::CallsOf({"NvmDone"}).empty();
  const bool failed = !filetest::hooks().errors.empty();
  if (sealed == failed && !(failed && filetest::hooks().errors[0] == 7)) __builtin_trap();
  if (filetest::hooks().errors.size() > 1) __builtin_trap();
  for (const fake::NvmWriteCall &w : fake::port().nvm_writes) {
    if (w.data.empty() || w.data.size() > 128) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  if (size == 0) return 0;
  if ((data[0] & 1U) == 0U) {
    ParseOneLine(data + 1, size - 1);
  } else {
    RunUpdate(data + 1, size - 1);
  }
  return 0;
}
