/* Flash driver of the LM3S port: 512-byte write blocks programmed word by word, 1 KB erase
 * blocks, two's-complement signature over vector table words 0 to 6. */
#ifndef KVR_LM3S_FLASH_H
#define KVR_LM3S_FLASH_H

#include "boot.h"

#define FLASH_WRITE_BLOCK_SIZE (512)
#define FLASH_ERASE_BLOCK_SIZE (0x400)
/* Signature word offset; the EK-LM3S8962 configuration names it FLASH_VECTOR_TABLE_CS_OFFSET. */
#if !defined(BOOT_FLASH_VECTOR_TABLE_CS_OFFSET) && defined(FLASH_VECTOR_TABLE_CS_OFFSET)
#define BOOT_FLASH_VECTOR_TABLE_CS_OFFSET FLASH_VECTOR_TABLE_CS_OFFSET
#endif
#ifndef BOOT_FLASH_VECTOR_TABLE_CS_OFFSET
#define BOOT_FLASH_VECTOR_TABLE_CS_OFFSET (0xF0)
#endif

#include "flash_engine.h"

#if (BOOT_FLASH_CUSTOM_LAYOUT_ENABLE > 0)
#include "flash_layout.h"
#else
/* User program area of a 256 KB part from 0x8000: 8 KB rows up to 0x20000, then 32 KB rows. */
inline constexpr tFlashSector flashLayout[] = {
  {0x00008000U, 0x2000U, 4U},  {0x0000A000U, 0x2000U, 5U},  {0x0000C000U, 0x2000U, 6U},
  {0x0000E000U, 0x2000U, 7U},  {0x00010000U, 0x2000U, 8U},  {0x00012000U, 0x2000U, 9U},
  {0x00014000U, 0x2000U, 10U}, {0x00016000U, 0x2000U, 11U}, {0x00018000U, 0x2000U, 12U},
  {0x0001A000U, 0x2000U, 13U}, {0x0001C000U, 0x2000U, 14U}, {0x0001E000U, 0x2000U, 15U},
  {0x00020000U, 0x8000U, 16U}, {0x00028000U, 0x8000U, 17U}, {0x00030000U, 0x8000U, 18U},
  {0x00038000U, 0x8000U, 19U},
};
#endif

inline constexpr tFlashEngineConfig kFlashEngine = {
  tFlashEraseKind::kBySectorNumber, FLASH_ERASE_BLOCK_SIZE, 4U, tFlashChecksumKind::kTwosComplement, 7U,
  KVR_NULL, KVR_NULL, KVR_NULL,
};

#endif /* KVR_LM3S_FLASH_H */
