/* Flash driver of the STM32F0 port (Cortex-M0): pages of 0x800 (STM32F091) or 0x400
 * (STM32F051) erased by table row, words programmed. The write-block engine and the shared
 * STM32 steps do the rest. */
#ifndef KVR_FLASH_H
#define KVR_FLASH_H

/* Erase unit: 2 KB pages on the STM32F091, 1 KB on the 64 KB STM32F051. */
#ifndef FLASH_ERASE_BLOCK_SIZE
#ifndef BOOT_NVM_SIZE_KB
#error "kvr_conf.h: BOOT_NVM_SIZE_KB is missing; the STM32F0 erase unit depends on it"
#endif
#if (BOOT_NVM_SIZE_KB <= 64)
#define FLASH_ERASE_BLOCK_SIZE (0x400U)
#else
#define FLASH_ERASE_BLOCK_SIZE (0x800U)
#endif
#endif
/* Signature checksum word: the first word behind the vector table. */
#define STM32_FLASH_CS_OFFSET (0xC0U)
#include "stm32_flash.h"

#if (BOOT_FLASH_CUSTOM_LAYOUT_ENABLE == 0)
/* Nucleo-F091RC (256 KB): 2 KB rows up to 0x08008000, then 32 KB rows. */
inline constexpr tFlashRun kFlashRuns[] = {
  {11U, 0x800U, 0x08002800U, 5U},
  {7U, 0x8000U, 0x08008000U, 16U},
};
inline constexpr auto flashLayout = FlashLayoutOf<FlashRowCount(kFlashRuns)>(kFlashRuns);
#endif

inline constexpr tFlashEngineConfig kFlashEngine = Stm32FlashEngine(tFlashEraseKind::kBySectorNumber, FLASH_ERASE_BLOCK_SIZE, 4U);

#endif /* KVR_FLASH_H */
