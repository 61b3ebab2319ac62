// Recording fakes of the start hook and the communication calls; see stm32_board_fakes.h.
#include "stm32_board_fakes.h"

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
