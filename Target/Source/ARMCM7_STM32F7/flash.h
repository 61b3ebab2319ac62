/* Flash driver of the STM32F7 port (Cortex-M7): chip sectors erased by number, words
 * programmed. The write-block engine and the shared STM32 steps do the rest. */
#ifndef KVR_FLASH_H
#define KVR_FLASH_H

/* The first word behind the vector table: STM32F746 and STM32F767 tables differ in length. */
#ifndef BOOT_NVM_SIZE_KB
#error "kvr_conf.h: the STM32F7 port needs BOOT_NVM_SIZE_KB (1024 or 2048)"
#endif
#if (BOOT_NVM_SIZE_KB >= 2048)
#define STM32_FLASH_CS_OFFSET (0x1F8U)
#else
#define STM32_FLASH_CS_OFFSET (0x1C8U)
#endif
#include "stm32_flash.h"

#if (BOOT_FLASH_CUSTOM_LAYOUT_ENABLE == 0)
/* Nucleo-F746ZG (1 MB): sectors 1 to 7; the Nucleo-F767ZI (2 MB) adds sectors 8 to 11. */
inline constexpr tFlashRun kFlashRuns[] = {
  {3U, 0x8000U, 0x08008000U, 1U},
  {1U, 0x20000U, 0x08020000U, 4U},
  {3U, 0x40000U, 0x08040000U, 5U},
#if (BOOT_NVM_SIZE_KB >= 2048)
  {4U, 0x40000U, 0x08100000U, 8U},
#endif
};
inline constexpr auto flashLayout = FlashLayoutOf<FlashRowCount(kFlashRuns)>(kFlashRuns);
#endif

inline constexpr tFlashEngineConfig kFlashEngine = Stm32FlashEngine(tFlashEraseKind::kBySectorNumber, 0U, 4U);

#endif /* KVR_FLASH_H */
