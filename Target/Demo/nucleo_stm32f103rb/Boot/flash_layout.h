/* User program area of the Nucleo-F103RB (STM32F103, 128 KB) from 0x08002000: the flash driver uses this table
 * (BOOT_FLASH_CUSTOM_LAYOUT_ENABLE) instead of its port's. */
#ifndef KVR_FLASH_LAYOUT_H
#define KVR_FLASH_LAYOUT_H

inline constexpr tFlashSector flashLayout[] = {
  {0x08002000U, 0x2000U},
  {0x08004000U, 0x2000U},
  {0x08006000U, 0x2000U},
  {0x08008000U, 0x2000U},
  {0x0800A000U, 0x2000U},
  {0x0800C000U, 0x2000U},
  {0x0800E000U, 0x2000U},
  {0x08010000U, 0x2000U},
  {0x08012000U, 0x2000U},
  {0x08014000U, 0x2000U},
  {0x08016000U, 0x2000U},
  {0x08018000U, 0x2000U},
  {0x0801A000U, 0x2000U},
  {0x0801C000U, 0x2000U},
  {0x0801E000U, 0x2000U},
};

#endif /* KVR_FLASH_LAYOUT_H */
