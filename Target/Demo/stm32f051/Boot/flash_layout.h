/* User program area of the STM32F0-Discovery (STM32F051, 64 KB): 2 KB rows up to 0x08008000, then one 32 KB row; the flash driver
 * uses it instead of its port's table (BOOT_FLASH_CUSTOM_LAYOUT_ENABLE). */
#ifndef KVR_FLASH_LAYOUT_H
#define KVR_FLASH_LAYOUT_H
inline constexpr tFlashRun kFlashRuns[] = {{12U, 0x800U, 0x08002000U, 4U}, {1U, 0x8000U, 0x08008000U, 16U}};
inline constexpr auto flashLayout = FlashLayoutOf<FlashRowCount(kFlashRuns)>(kFlashRuns);
#endif
