/* What every STM32 port's flash.h shares: 512-byte write blocks, the signature checksum word
 * at the port's offset unless the board sets it, the write-block engine, the board's own
 * layout table where it has one, and the engine configuration every STM32 family uses (two's-
 * complement signature over words 0 to 6, no address alias, no hooks). A port's flash.h
 * defines STM32_FLASH_CS_OFFSET, includes this header, then gives its erase kind and, unless
 * the board supplies one, its layout table. */
#ifndef KVR_STM32_FLASH_H
#define KVR_STM32_FLASH_H

#include "family.h"

#define FLASH_WRITE_BLOCK_SIZE (512U)
#ifndef BOOT_FLASH_VECTOR_TABLE_CS_OFFSET
#define BOOT_FLASH_VECTOR_TABLE_CS_OFFSET STM32_FLASH_CS_OFFSET
#endif

#include "flash_engine.h"

#if (BOOT_FLASH_CUSTOM_LAYOUT_ENABLE > 0)
#include "flash_layout.h"
#endif

constexpr tFlashEngineConfig Stm32FlashEngine(tFlashEraseKind erase, kvr_int32u erase_unit, kvr_int32u program_unit)
{
  return {erase, erase_unit, program_unit, tFlashChecksumKind::kTwosComplement, 7U, KVR_NULL, KVR_NULL, KVR_NULL};
}

#endif /* KVR_STM32_FLASH_H */
