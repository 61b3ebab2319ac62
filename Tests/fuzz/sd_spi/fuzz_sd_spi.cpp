// The SPI-mode SD card layer fed an arbitrary card: every byte the card returns comes from
// the input. Initialisation, reads, writes and every disk-control command must stay inside
// their buffers, end within their time limits and show no undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "boot.h"
#include "sd_spi.h"

namespace {
const std::uint8_t *input;
std::size_t input_len;
std::size_t input_pos;
kvr_int32u now_ms;

std::uint8_t Next()
{
  return (input_pos < input_len) ? input[input_pos++] : 0xFFU;
}
}  // namespace

kvr_int32u TimerGet(void) { return ++now_ms; }
void CopService(void) {}

void SdSpiPowerOn(void) {}
void SdSpiSetMaxSpeed(void) {}
void SdSpiSelectLine(bool) {}
void SdSpiDataOutForcedHigh(bool) {}
BYTE SdSpiExchange(BYTE) { return Next(); }
void SdSpiClockTrainByte(void) { (void)Next(); }
void SdSpiService(void) {}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  if (size < 2U) return 0;
  const std::uint8_t plan = data[0];
  input = data + 1;
  input_len = size - 1U;
  input_pos = 0U;
  now_ms = 0U;

  if ((disk_initialize(0) & STA_NOINIT) != 0U) return 0;
  static BYTE buf[4 * 512];
  static const BYTE cmds[] = {CTRL_SYNC, GET_SECTOR_COUNT, GET_SECTOR_SIZE, GET_BLOCK_SIZE, CTRL_TRIM,
                              MMC_GET_TYPE, MMC_GET_CSD, MMC_GET_CID, MMC_GET_OCR, MMC_GET_SDSTAT};
  switch (plan % 4U) {
    case 0: (void)disk_read(0, buf, plan, 1U + (plan >> 6)); break;
    case 1: (void)disk_write(0, buf, plan, 1U + (plan >> 6)); break;
    default:
      for (BYTE cmd : cmds) {
        std::memset(buf, 0, 64);
        (void)disk_ioctl(0, cmd, buf);
      }
      break;
  }
  return 0;
}
