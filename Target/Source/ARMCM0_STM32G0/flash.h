/* Flash driver of the STM32G0 port (Cortex-M0+): pages of 0x800 erased by table row and page
 * index, double words programmed. The write-block engine and the shared STM32 steps do the
 * rest. */
#ifndef KVR_FLASH_H
#define KVR_FLASH_H

#define FLASH_ERASE_BLOCK_SIZE (0x800U)
/* Signature checksum word: the first word behind the vector table. */
#define STM32_FLASH_CS_OFFSET (0xBCU)
#include "stm32_flash.h"

#if (BOOT_FLASH_CUSTOM_LAYOUT_ENABLE == 0)
/* Nucleo-G071RB (128 KB): 2 KB rows up to 0x08008000, then 32 KB rows. */
inline constexpr tFlashRun kFlashRuns[] = {
  {12U, 0x800U, 0x08002000U, 4U},
  {3U, 0x8000U, 0x08008000U, 16U},
};
inline constexpr auto flashLayout = FlashLayoutOf<FlashRowCount(kFlashRuns)>(kFlashRuns);
#endif

inline constexpr tFlashEngineConfig kFlashEngine = Stm32FlashEngine(tFlashEraseKind::kBySectorNumber, FLASH_ERASE_BLOCK_SIZE, 8U);

#endif /* KVR_FLASH_H */
