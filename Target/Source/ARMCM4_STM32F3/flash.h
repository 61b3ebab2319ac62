/* Flash driver of the STM32F3 port (Cortex-M4): pages of 0x800 computed from the address,
 * words programmed. The write-block engine and the shared STM32 steps do the rest. */
#ifndef KVR_FLASH_H
#define KVR_FLASH_H

#define FLASH_ERASE_PAGE_SIZE (0x800U)
/* Signature checksum word: the first word behind the vector table. */
#define STM32_FLASH_CS_OFFSET (0x188U)
#include "stm32_flash.h"

#if (BOOT_FLASH_CUSTOM_LAYOUT_ENABLE == 0)
/* STM32F303VC (256 KB) from 0x08004000. */
inline constexpr tFlashRun kFlashRuns[] = {
  {15U, 0x4000U, 0x08004000U, 0U},
};
inline constexpr auto flashLayout = FlashLayoutOf<FlashRowCount(kFlashRuns)>(kFlashRuns);
#endif

inline constexpr tFlashEngineConfig kFlashEngine = Stm32FlashEngine(tFlashEraseKind::kByPage, FLASH_ERASE_PAGE_SIZE, 4U);

#endif /* KVR_FLASH_H */
