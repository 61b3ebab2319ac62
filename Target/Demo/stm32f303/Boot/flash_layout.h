/* User program area of the STM32F3-Discovery (STM32F303VC, 256 KB) from 0x08004000: the flash driver uses this table
 * (BOOT_FLASH_CUSTOM_LAYOUT_ENABLE) instead of its port's. */
#ifndef KVR_FLASH_LAYOUT_H
#define KVR_FLASH_LAYOUT_H

inline constexpr tFlashSector flashLayout[] = {
  {0x08004000U, 0x1000U},
  {0x08005000U, 0x1000U},
  {0x08006000U, 0x1000U},
  {0x08007000U, 0x1000U},
  {0x08008000U, 0x8000U},
  {0x08010000U, 0x8000U},
  {0x08018000U, 0x8000U},
  {0x08020000U, 0x8000U},
  {0x08028000U, 0x8000U},
  {0x08030000U, 0x8000U},
  {0x08038000U, 0x8000U},
};

#endif /* KVR_FLASH_LAYOUT_H */
