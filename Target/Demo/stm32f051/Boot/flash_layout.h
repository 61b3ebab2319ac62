/* User program area of the STM32F0-Discovery (STM32F051, 64 KB): 2 KB rows up to 0x08008000, then one 32 KB row: the flash driver uses this table
 * (BOOT_FLASH_CUSTOM_LAYOUT_ENABLE) instead of its port's. */
#ifndef KVR_FLASH_LAYOUT_H
#define KVR_FLASH_LAYOUT_H

inline constexpr tFlashSector flashLayout[] = {
  {0x08002000U, 0x800U, 4U},
  {0x08002800U, 0x800U, 5U},
  {0x08003000U, 0x800U, 6U},
  {0x08003800U, 0x800U, 7U},
  {0x08004000U, 0x800U, 8U},
  {0x08004800U, 0x800U, 9U},
  {0x08005000U, 0x800U, 10U},
  {0x08005800U, 0x800U, 11U},
  {0x08006000U, 0x800U, 12U},
  {0x08006800U, 0x800U, 13U},
  {0x08007000U, 0x800U, 14U},
  {0x08007800U, 0x800U, 15U},
  {0x08008000U, 0x8000U, 16U},
};

#endif /* KVR_FLASH_LAYOUT_H */
