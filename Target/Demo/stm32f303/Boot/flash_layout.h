/* User program area of the STM32F3-Discovery (STM32F303VC, 256 KB) from 0x08004000; the flash driver
 * uses it instead of its port's table (BOOT_FLASH_CUSTOM_LAYOUT_ENABLE). */
#ifndef KVR_FLASH_LAYOUT_H
#define KVR_FLASH_LAYOUT_H
inline constexpr tFlashRun kFlashRuns[] = {{4U, 0x1000U, 0x08004000U, 0U}, {7U, 0x8000U, 0x08008000U, 0U}};
inline constexpr auto flashLayout = FlashLayoutOf<FlashRowCount(kFlashRuns)>(kFlashRuns);
#endif
