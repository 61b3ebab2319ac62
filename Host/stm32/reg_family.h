// The STM32 register models as the family the build names (KVR_STM32_FAMILY) has them: its
// USART layout, its filter banks, and CAN1 wherever CAN2 is used (CAN2's filters live there).
#pragma once

#include "reg_bxcan.h"
#include "reg_usart.h"
#include "stm32_family.h"
#include "stm32_hal_can.h"

namespace host::stm32 {

inline UsartRegs &InstallFamilyUsart(kvr_addr base)
{
  return InstallUsartRegs(base, KVR_STM32_USART_SR_LAYOUT ? ::stm32::USART_LAYOUT_SR : ::stm32::USART_LAYOUT_ISR);
}

inline BxCanRegs &InstallFamilyBxCan(kvr_addr base)
{
  const kvr_int32u banks = KVR_STM32_HAS_CAN2 ? ::stm32::CAN_FILTER_BANKS_DUAL : ::stm32::CAN_FILTER_BANKS_SINGLE;
  if (base != CAN1_BASE) InstallBxCanRegs(CAN1_BASE, banks);
  return InstallBxCanRegs(base, banks);
}

}  // namespace host::stm32
