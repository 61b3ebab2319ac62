/* An engine configuration shaped like the XMC1 port: one 256-byte page per block, the
 * signature in word 6 over words 0 to 5. */
#ifndef KVR_FLASH_H
#define KVR_FLASH_H
#define FLASH_WRITE_BLOCK_SIZE (256U)
#define BOOT_FLASH_VECTOR_TABLE_CS_OFFSET (0x18U)
#include "flash_engine.h"
inline constexpr tFlashRun kFlashRuns[] = {{48U, 0x1000U, 0x10003000U, 3U}};
inline constexpr auto flashLayout = FlashLayoutOf<FlashRowCount(kFlashRuns)>(kFlashRuns);
inline constexpr tFlashEngineConfig kFlashEngine = {
  tFlashEraseKind::kBySectorNumber, 0U, 256U, tFlashChecksumKind::kTwosComplement, 6U, KVR_NULL, KVR_NULL, KVR_NULL,
};
#define TEST_FLASH_BASE (0x10000000U)
#define TEST_FLASH_UNITS {0x1000U, 0x1000U, 0x1000U}
#define TEST_FLASH_UNIFORM_TAIL (48U)
#endif
