/* An engine configuration shaped like the S32K14 and EFM32 ports: rows looked up by index,
 * 4 KB erase units inside each row, 8-byte phrases, and hooks at the start and the end. */
#ifndef KVR_FLASH_H
#define KVR_FLASH_H
#define FLASH_WRITE_BLOCK_SIZE (1024U)
#define BOOT_FLASH_VECTOR_TABLE_CS_OFFSET (0x3F8U)
#define FLASH_ERASE_BLOCK_SIZE (0x1000U)
#include "flash_engine.h"
inline constexpr tFlashRun kFlashRuns[] = {{6U, 0x1000U, 0x2000U, 2U}, {15U, 0x8000U, 0x8000U, 8U}};
inline constexpr auto flashLayout = FlashLayoutOf<FlashRowCount(kFlashRuns)>(kFlashRuns);
void TestFlashInitHook(void);
void TestFlashDoneHook(void);
inline constexpr tFlashEngineConfig kFlashEngine = {
  tFlashEraseKind::kByRowIndex, FLASH_ERASE_BLOCK_SIZE, 8U, tFlashChecksumKind::kTwosComplement, 7U,
  KVR_NULL, TestFlashInitHook, TestFlashDoneHook,
};
#define TEST_FLASH_BASE (0x0U)
#define TEST_FLASH_UNITS {0x1000U, 0x1000U}
#define TEST_FLASH_UNIFORM_TAIL (126U)
#endif
