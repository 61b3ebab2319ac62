/* User program area of the Olimex STM32-H103 (STM32F103, 128 KB) from 0x08004000; the flash driver
 * uses it instead of its port's table (BOOT_FLASH_CUSTOM_LAYOUT_ENABLE). */
#ifndef KVR_FLASH_LAYOUT_H
#define KVR_FLASH_LAYOUT_H
inline constexpr tFlashRun kFlashRuns[] = {{14U, 0x2000U, 0x08004000U, 0U}};
inline constexpr auto flashLayout = FlashLayoutOf<FlashRowCount(kFlashRuns)>(kFlashRuns);
#endif
