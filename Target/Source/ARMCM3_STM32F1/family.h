/* The STM32F1 family: what the shared STM32 CPU and flash code does differently here. */
#ifndef KVR_FAMILY_H
#define KVR_FAMILY_H

#include "stm32_family.h"
#include "stm32_hal_flash.h"
#include "stm32_port.h"

inline constexpr tStm32Family kStm32Family = {
  tStm32VectorTable::kVtor, tStm32EraseStep::kPageAddress, FLASH_TYPEPROGRAM_WORD, FLASH_TYPEERASE_PAGES,
  0U, KVR_FALSE, 0U,
};

#endif /* KVR_FAMILY_H */
