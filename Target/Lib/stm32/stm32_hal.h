/* The STM32 HAL calls and registers the CPU control of the ports uses: peripheral
 * de-initialisation, and on F0 the SYSCFG clock and the memory mapped at address 0; on L4 the
 * flash status register, the bank swap bit and the flash size word. */
#ifndef KVR_STM32_HAL_H
#define KVR_STM32_HAL_H

#include "stm32_hal_def.h"
#include "kvr_mem.h"
#include "stm32_flash_regs.h"
#include "stm32_rcc_regs.h"
#include "stm32_syscfg_regs.h"

/* Flash prefetch and caches on, SysTick at 1 ms of the current core clock (polled, without
 * its interrupt), then the board's HAL_MspInit. */
HAL_StatusTypeDef HAL_Init(void);
HAL_StatusTypeDef HAL_InitTick(uint32_t TickPriority);
/* Returns every HAL peripheral to its reset state (all bus resets pulsed; the clock enables
 * stay), then calls the board's HAL_MspDeInit. */
HAL_StatusTypeDef HAL_DeInit(void);
/* The board's hooks (empty unless the board defines them). */
void HAL_MspInit(void);
void HAL_MspDeInit(void);

namespace stm32 {

/* F0: the SYSCFG clock (RCC APB2ENR). */
constexpr kvr_addr RCC_APB2ENR_F0 = RCC_F0.base + RCC_F0.enr[RCC_BUS_APB1_GRP2];
constexpr kvr_int32u RCC_APB2ENR_SYSCFGEN = rcc_f0::APB2ENR_SYSCFGEN;

/* L4: flash status register and flash size word. */
constexpr kvr_addr FLASH_SR_L4 = flash_g0l4::FLASH_R_BASE + flash_g0l4::SR;
constexpr kvr_addr FLASHSIZE_BASE_L4 = FLASHSIZE_BASE_G0L4;

} /* namespace stm32 */

/* F0: the SYSCFG clock on, read back once before SYSCFG is used. */
inline void Stm32SyscfgClockEnable(void)
{
  MemWrite32(stm32::RCC_APB2ENR_F0, MemRead32(stm32::RCC_APB2ENR_F0) | stm32::RCC_APB2ENR_SYSCFGEN);
  (void)MemRead32(stm32::RCC_APB2ENR_F0);
}

/* F0: embedded SRAM mapped at address 0; the other CFGR1 bits are kept. */
inline void Stm32RemapMemorySram(void)
{
  const kvr_int32u cfgr1 = MemRead32(stm32::SYSCFG_CFGR1) & ~stm32::SYSCFG_CFGR1_MEM_MODE;
  MemWrite32(stm32::SYSCFG_CFGR1, cfgr1 | stm32::SYSCFG_CFGR1_MEM_MODE_SRAM);
}

#endif /* KVR_STM32_HAL_H */
