/* HAL_Init on the registers of the family the build is for: flash prefetch and caches, the
 * 1 ms SysTick, then the board's HAL_MspInit. */
#include "stm32_family.h"
#include "stm32_hal.h"
#include "stm32_flash_regs.h"
#include "stm32_ll_rcc.h"
#include "cortexm.h"
#include "kvr_mem.h"

namespace {

constexpr bool kF2F4F7 = kStm32Rcc.pll == stm32::RCC_PLL_PLLCFGR_MNP;
constexpr bool kF0F1F3 = kStm32Rcc.pll == stm32::RCC_PLL_CFGR_MUL;

/* ACR bits HAL_Init switches on: prefetch, and the instruction and data caches (F2, F4; the
 * ART accelerator on F7; the instruction cache on G0; L4's caches are on from reset). */
constexpr kvr_addr kAcr = kF2F4F7 ? stm32::flash_f2f4f7::FLASH_R_BASE : stm32::flash_f0f1f3::FLASH_R_BASE;
constexpr kvr_int32u kAcrOn = kF0F1F3                              ? stm32::flash_f0f1f3::ACR_PRFTBE
                              : (KVR_STM32_FAMILY == KVR_STM32_F7) ? (stm32::flash_f2f4f7::ACR_ICEN | stm32::flash_f2f4f7::ACR_PRFTEN)
                              : kF2F4F7 ? (stm32::flash_f2f4f7::ACR_ICEN | stm32::flash_f2f4f7::ACR_DCEN | stm32::flash_f2f4f7::ACR_PRFTEN)
                              : (KVR_STM32_FAMILY == KVR_STM32_G0) ? stm32::flash_g0l4::ACR_ICEN
                                                                   : 0U;

} /* namespace */

__attribute__((weak)) void HAL_MspInit(void) {}

HAL_StatusTypeDef HAL_InitTick(uint32_t TickPriority)
{
  (void)TickPriority;
  LL_RCC_ClocksTypeDef clocks = {};
  LL_RCC_GetSystemClocksFreq(&clocks);
  const kvr_int32u reload = clocks.HCLK_Frequency / 1000U - 1U;
  if (reload > cm::SYST_RVR_MAX) return HAL_ERROR;
  /* The bootloader polls SysTick (COUNTFLAG) and never takes its interrupt. */
  MemWrite32(cm::SYST_RVR, reload);
  MemWrite32(cm::SYST_CVR, 0U);
  MemWrite32(cm::SYST_CSR, cm::SYST_CSR_CLKSOURCE | cm::SYST_CSR_ENABLE);
  return HAL_OK;
}

HAL_StatusTypeDef HAL_Init(void)
{
  if (kAcrOn != 0U) MemWrite32(kAcr, MemRead32(kAcr) | kAcrOn);
  LL_RCC_ClocksTypeDef clocks = {};
  LL_RCC_GetSystemClocksFreq(&clocks);
  LL_SetSystemCoreClock(clocks.HCLK_Frequency);
  if (HAL_InitTick(0U) != HAL_OK) return HAL_ERROR;
  HAL_MspInit();
  return HAL_OK;
}

