// Recording fakes of the start hook, the communication calls and HAL_MspDeInit; see
// stm32_board_fakes.h.
#include "stm32_board_fakes.h"

#include "cortexm.h"
#include "stm32_family.h"
#include "stm32_rcc_regs.h"
#include "kvr_mem.h"
#include "stm32_hal.h"
#include "stm32_sim.h"

namespace fakes {
kvr_bool start_hook_answer = KVR_TRUE;
long cop_services = 0;
void Reset()
{
  start_hook_answer = KVR_TRUE;
  cop_services = 0;
}
}  // namespace fakes

kvr_bool CpuUserProgramStartHook(void)
{
  host::stm32::State().calls.push_back("CpuUserProgramStartHook");
  return fakes::start_hook_answer;
}

void ComFree(void) { host::stm32::State().calls.push_back("ComFree"); }

#if (BOOT_COM_DEFERRED_INIT_ENABLE > 0)
void ComDeferredInit(void) { host::stm32::State().calls.push_back("ComDeferredInit"); }
#endif

void CopInitHook(void) {}

void CopServiceHook(void) { ++fakes::cop_services; }

// As the boards' MspDeInit: the last board code before the jump; F0 boards switch off the
// SYSCFG clock, which the port then needs again for the memory remap.
void HAL_MspDeInit(void)
{
  host::stm32::State().calls.push_back("HAL_MspDeInit");
  host::stm32::State().systick_ran_at_deinit = (MemRead32(cm::SYST_CSR) & cm::SYST_CSR_ENABLE) != 0U;
  if (KVR_STM32_FAMILY == KVR_STM32_F0) {
    const kvr_addr enr = stm32::RCC_F0.base + stm32::RCC_F0.enr[stm32::RCC_BUS_APB1_GRP2];
    MemWrite32(enr, MemRead32(enr) & ~stm32::RCC_APB2ENR_SYSCFGEN);
  }
}
