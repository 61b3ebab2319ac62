/* HAL start-up, SysTick and NVIC calls on the Cortex-M system registers. The system
 * handler priorities are written as whole words: the Cortex-M0 takes no byte access there. */
#include "cortexm.h"
#include "stm32_hal_cortex.h"

// Sets up SysTick, system handler priorities and system reset by direct register access.
// Priorities are encoded under the grouping then in AIRCR, so the grouping must be set first; a
// later change does not re-encode them. The tick priority starts one above the largest valid
// level: 4 with two priority bits, 16 with four.
uint32_t uwTickPrio = (1U << STM32_NVIC_PRIO_BITS);

namespace {
constexpr bool kArmv6m = (STM32_NVIC_PRIO_BITS == 2U);
constexpr kvr_addr kShpr1 = 0xE000ED18U; /* priorities of exceptions 4 to 7; SHPR2, SHPR3 follow */
constexpr kvr_int32u kAircrPrigroup = 0x7U << 8;
constexpr kvr_int32u kAircrVectkeyMask = 0xFFFFU << 16;

/* Pre-emption and sub-priority joined under the grouping in AIRCR. */
uint32_t EncodePriority(uint32_t preempt, uint32_t sub)
{
  // ARMv6-M has no priority grouping, so the sub-priority is dropped.
  if (kArmv6m) {
    return preempt;
  }
  const uint32_t group = (cm::Reg(cm::SCB_AIRCR) & kAircrPrigroup) >> 8;
  const uint32_t preempt_bits = ((7U - group) > STM32_NVIC_PRIO_BITS) ? STM32_NVIC_PRIO_BITS : (7U - group);
  // With four bits, group 5 gives two bits each, so pre-emption 1 and sub-priority 2 encode as 6.
  // Group 3 leaves no sub-priority bits.
  const uint32_t sub_bits = ((group + STM32_NVIC_PRIO_BITS) < 7U) ? 0U : ((group - 7U) + STM32_NVIC_PRIO_BITS);
  return ((preempt & ((1U << preempt_bits) - 1U)) << sub_bits) | (sub & ((1U << sub_bits) - 1U));
}

void SetSystemPriority(IRQn_Type irq, uint32_t priority)
{
  // SysTick (-1) is exception 15: word offset 8, shift 24.
  const uint32_t exception = (uint32_t)(16 + (int32_t)irq); /* 4 to 15 */
  const kvr_addr word = kShpr1 + ((exception - 4U) & ~3U);
  const uint32_t shift = 8U * (exception & 3U);
  // Implemented priority bits are the top ones of each byte: 15 becomes 0xF0 with four bits.
  const uint32_t value = (priority << (8U - STM32_NVIC_PRIO_BITS)) & 0xFFU;
  cm::SetReg(word, (cm::Reg(word) & ~(0xFFU << shift)) | (value << shift));
}
} /* namespace */

uint32_t HAL_SYSTICK_Config(uint32_t ticks)
{
  if ((ticks == 0U) || ((ticks - 1U) > cm::SYST_RVR_MAX)) {
    return 1U;
  }
  // The counter passes through 0, so 8000 ticks need a reload of 7999.
  cm::SetReg(cm::SYST_RVR, ticks - 1U);
  SetSystemPriority(SysTick_IRQn, (1U << STM32_NVIC_PRIO_BITS) - 1U);
  // Any write clears the counter, so the first period is a full one.
  cm::SetReg(cm::SYST_CVR, 0U);
  // This selects the core clock, so HAL_SYSTICK_CLKSourceConfig has to come afterwards to choose
  // another source.
  cm::SetReg(cm::SYST_CSR, cm::SYST_CSR_CLKSOURCE | cm::SYST_CSR_TICKINT | cm::SYST_CSR_ENABLE);
  return 0U;
}

void HAL_SYSTICK_CLKSourceConfig(uint32_t source)
{
  const kvr_int32u csr = cm::Reg(cm::SYST_CSR) & ~cm::SYST_CSR_CLKSOURCE;
  cm::SetReg(cm::SYST_CSR, (source == SYSTICK_CLKSOURCE_HCLK) ? (csr | cm::SYST_CSR_CLKSOURCE) : csr);
}

void HAL_SYSTICK_IRQHandler(void)
{
  HAL_SYSTICK_Callback();
}

[[gnu::weak]] void HAL_SYSTICK_Callback(void) {}

void HAL_NVIC_SetPriorityGrouping(uint32_t group)
{
  if (kArmv6m) {
    return;
  }
  // The key field reads back as a different value, so it is cleared before the key is merged in;
  // AIRCR ignores writes without the right key.
  const kvr_int32u keep = cm::Reg(cm::SCB_AIRCR) & ~(kAircrVectkeyMask | kAircrPrigroup);
  cm::SetReg(cm::SCB_AIRCR, cm::SCB_AIRCR_VECTKEY | keep | ((group & 0x7U) << 8));
}

void HAL_NVIC_SetPriority(IRQn_Type irq, uint32_t preempt, uint32_t sub)
{
  SetSystemPriority(irq, EncodePriority(preempt, sub));
}

void NVIC_SystemReset(void)
{
  const kvr_int32u group = kArmv6m ? 0U : (cm::Reg(cm::SCB_AIRCR) & kAircrPrigroup);
#if !defined(KVR_HOST_BUILD)
  // Completes outstanding stores before the reset is requested.
  __asm volatile("dsb" ::: "memory");
#endif
  cm::SetReg(cm::SCB_AIRCR, cm::SCB_AIRCR_VECTKEY | group | cm::SCB_AIRCR_SYSRESETREQ);
#if !defined(KVR_HOST_BUILD)
  __asm volatile("dsb" ::: "memory");
#endif
  // The reset takes effect a little later, so execution is held here.
  for (;;) {
  }
}
