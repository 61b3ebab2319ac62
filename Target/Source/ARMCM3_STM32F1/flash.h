/* Flash driver of the STM32F1 port (Cortex-M3): pages of 0x400 computed from the address, words programmed.
 * The write-block engine does the rest. */
#ifndef KVR_FLASH_H
#define KVR_FLASH_H

#include "family.h"

#define FLASH_WRITE_BLOCK_SIZE (512U)
#define FLASH_ERASE_PAGE_SIZE (0x400U)
/* Signature checksum word: the first word behind the vector table. */
#ifndef BOOT_FLASH_VECTOR_TABLE_CS_OFFSET
#define BOOT_FLASH_VECTOR_TABLE_CS_OFFSET (0xECU)
#endif

#include "flash_engine.h"

#if (BOOT_FLASH_CUSTOM_LAYOUT_ENABLE > 0)
#include "flash_layout.h"
#else
/* Olimex STM32-P103 (128 KB) from 0x08006000. */
inline constexpr tFlashSector flashLayout[] = {
  {0x08006000U, 0x2000U},
  {0x08008000U, 0x2000U},
  {0x0800A000U, 0x2000U},
  {0x0800C000U, 0x2000U},
  {0x0800E000U, 0x2000U},
  {0x08010000U, 0x2000U},
  {0x08012000U, 0x2000U},
  {0x08014000U, 0x2000U},
  {0x08016000U, 0x2000U},
  {0x08018000U, 0x2000U},
  {0x0801A000U, 0x2000U},
  {0x0801C000U, 0x2000U},
  {0x0801E000U, 0x2000U},
};
#endif

inline constexpr tFlashEngineConfig kFlashEngine = {
  tFlashEraseKind::kByPage, FLASH_ERASE_PAGE_SIZE, 4U, tFlashChecksumKind::kTwosComplement, 7U,
  KVR_NULL, KVR_NULL, KVR_NULL,
};

#endif /* KVR_FLASH_H */
