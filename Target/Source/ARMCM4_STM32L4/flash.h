/* Flash driver of the STM32L4 port (Cortex-M4): pages of 0x800 in two banks computed from the
 * address, double words programmed. The write-block engine and the shared STM32 steps do the
 * rest. */
#ifndef KVR_FLASH_H
#define KVR_FLASH_H

#define FLASH_ERASE_PAGE_SIZE (0x800U)
/* Signature checksum word: the first word behind the vector table. */
#define STM32_FLASH_CS_OFFSET (0x188U)
#include "stm32_flash.h"

#if (BOOT_FLASH_CUSTOM_LAYOUT_ENABLE == 0)
/* Nucleo-L476RG (1 MB, both banks) from 0x08002800. */
inline constexpr tFlashRun kFlashRuns[] = {
  {11U, 0x800U, 0x08002800U, 0U},
  {9U, 0x8000U, 0x08008000U, 0U},
  {11U, 0x10000U, 0x08050000U, 0U},
};
inline constexpr auto flashLayout = FlashLayoutOf<FlashRowCount(kFlashRuns)>(kFlashRuns);
#endif

inline constexpr tFlashEngineConfig kFlashEngine = Stm32FlashEngine(tFlashEraseKind::kByPage, FLASH_ERASE_PAGE_SIZE, 8U);

#endif /* KVR_FLASH_H */
