/* Flash driver of the STM32F4 port (Cortex-M4): chip sectors erased by number, words
 * programmed. The write-block engine and the shared STM32 steps do the rest. */
#ifndef KVR_FLASH_H
#define KVR_FLASH_H

/* Signature checksum word: the first word behind the vector table. */
#define STM32_FLASH_CS_OFFSET (0x188U)
#include "stm32_flash.h"

#if (BOOT_FLASH_CUSTOM_LAYOUT_ENABLE == 0)
/* Olimex STM32-P405 and STM32-E407 (1 MB): sectors 2 to 11. */
inline constexpr tFlashRun kFlashRuns[] = {
  {2U, 0x4000U, 0x08008000U, 2U},
  {1U, 0x10000U, 0x08010000U, 4U},
  {7U, 0x20000U, 0x08020000U, 5U},
};
inline constexpr auto flashLayout = FlashLayoutOf<FlashRowCount(kFlashRuns)>(kFlashRuns);
#endif

inline constexpr tFlashEngineConfig kFlashEngine = Stm32FlashEngine(tFlashEraseKind::kBySectorNumber, 0U, 4U);

#endif /* KVR_FLASH_H */
