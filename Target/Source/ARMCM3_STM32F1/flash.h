/* Flash driver of the STM32F1 port (Cortex-M3): pages of 0x400 computed from the address,
 * words programmed. The write-block engine and the shared STM32 steps do the rest. */
#ifndef KVR_FLASH_H
#define KVR_FLASH_H

#define FLASH_ERASE_PAGE_SIZE (0x400U)
/* Signature checksum word: the first word behind the vector table, 0xEC behind the 59-word
 * start-up table; a board built with the 67-word table sets 0x10C in its kvr_conf. */
#define STM32_FLASH_CS_OFFSET (0xECU)
#include "stm32_flash.h"

#if (BOOT_FLASH_CUSTOM_LAYOUT_ENABLE == 0)
/* Olimex STM32-P103 (128 KB) from 0x08006000. */
inline constexpr tFlashRun kFlashRuns[] = {
  {13U, 0x2000U, 0x08006000U, 0U},
};
inline constexpr auto flashLayout = FlashLayoutOf<FlashRowCount(kFlashRuns)>(kFlashRuns);
#endif

inline constexpr tFlashEngineConfig kFlashEngine = Stm32FlashEngine(tFlashEraseKind::kByPage, FLASH_ERASE_PAGE_SIZE, 4U);

#endif /* KVR_FLASH_H */
