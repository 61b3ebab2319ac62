/* An engine configuration shaped like the XMC4 port: 1 KB blocks programmed in 256-byte pages,
 * a one's-complement signature at 0x200, and a cached alias of the flash at 0x08000000. */
#ifndef KVR_FLASH_H
#define KVR_FLASH_H
#define FLASH_WRITE_BLOCK_SIZE (1024U)
#define BOOT_FLASH_VECTOR_TABLE_CS_OFFSET (0x200U)
#include "flash_engine.h"
inline constexpr tFlashRun kFlashRuns[] = {{5U, 0x4000U, 0x0C00C000U, 3U}, {1U, 0x20000U, 0x0C020000U, 8U}};
inline constexpr auto flashLayout = FlashLayoutOf<FlashRowCount(kFlashRuns)>(kFlashRuns);
constexpr kvr_addr FlashTranslateToNonCachedAddress(kvr_addr address)
{
  return ((address >> 24) == 0x08U) ? address + 0x04000000U : address;
}
inline constexpr tFlashEngineConfig kFlashEngine = {
  tFlashEraseKind::kBySectorNumber, 0U, 256U, tFlashChecksumKind::kOnesComplement, 7U,
  FlashTranslateToNonCachedAddress, KVR_NULL, KVR_NULL,
};
#define TEST_FLASH_BASE (0x0C000000U)
#define TEST_FLASH_UNITS {0x4000U, 0x4000U, 0x4000U, 0x4000U, 0x4000U, 0x4000U, 0x4000U, 0x4000U, 0x20000U}
#endif
