/* Flash driver of the STM32F3 port (Cortex-M4): pages of 0x800 computed from the address, words programmed.
 * The write-block engine does the rest. */
#ifndef KVR_FLASH_H
#define KVR_FLASH_H

#include "family.h"

#define FLASH_WRITE_BLOCK_SIZE (512U)
#define FLASH_ERASE_PAGE_SIZE (0x800U)
/* Signature checksum word: the first word behind the vector table. */
#ifndef BOOT_FLASH_VECTOR_TABLE_CS_OFFSET
#define BOOT_FLASH_VECTOR_TABLE_CS_OFFSET (0x188U)
#endif

#include "flash_engine.h"

#if (BOOT_FLASH_CUSTOM_LAYOUT_ENABLE > 0)
#include "flash_layout.h"
#else
/* STM32F303VC (256 KB) from 0x08004000. */
inline constexpr tFlashRun kFlashRuns[] = {
  {15U, 0x4000U, 0x08004000U, 0U},
};
inline constexpr auto flashLayout = FlashLayoutOf<FlashRowCount(kFlashRuns)>(kFlashRuns);
#endif

inline constexpr tFlashEngineConfig kFlashEngine = {
  tFlashEraseKind::kByPage, FLASH_ERASE_PAGE_SIZE, 4U, tFlashChecksumKind::kTwosComplement, 7U,
  KVR_NULL, KVR_NULL, KVR_NULL,
};

#endif /* KVR_FLASH_H */
