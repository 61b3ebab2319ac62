/* CPU control of the Cortex-M ports: masking interrupts at start-up, the start of the user
 * program, and a memory copy that serves the watchdog. How the user program's vector table
 * becomes active and what is de-initialised first comes from the port (cortexmCpuPort). With
 * no program to start, the deferred transports come up for the host. */
#include "boot.h"
#include "cortexm.h"
#include "cortexm_cpu.h"

namespace {
void CpuStayInBootloader(void);
void CpuActivateVectorTable(kvr_addr base);
} /* namespace */

void CpuInit(void) { CpuIrqDisable(); }

void CpuStartUserProgram(void)
{
  if (NvmVerifyChecksum() == KVR_FALSE) {
    CpuStayInBootloader();
    return;
  }
#if (BOOT_CPU_USER_PROGRAM_START_HOOK > 0)
  if (CpuUserProgramStartHook() == KVR_FALSE) {
    CpuStayInBootloader();
    return;
  }
#endif
#if (BOOT_COM_ENABLE > 0)
  ComFree();
#endif
  TimerReset();
  if (cortexmCpuPort.peripherals_deinit != KVR_NULL) {
    cortexmCpuPort.peripherals_deinit();
  }
  const kvr_addr base = NvmGetUserProgBaseAddress();
  CpuActivateVectorTable(base);
  const kvr_addr entry = MemRead32(base + 4U);
  CpuIrqEnable();
  CmCallEntry(entry);
  /* Only reached when the user program's entry returns. */
  CpuStayInBootloader();
}

void CpuMemCopy(kvr_addr dest, kvr_addr src, kvr_int16u len)
{
  for (kvr_int32u i = 0U; i < len; ++i) {
    MemWrite8(dest + i, MemRead8(src + i));
    CopService();
  }
}

namespace {
void CpuStayInBootloader(void)
{
#if (BOOT_COM_DEFERRED_INIT_ENABLE > 0)
  ComDeferredInit();
#endif
}

void CpuActivateVectorTable(kvr_addr base)
{
  if (cortexmCpuPort.vtor_mask != 0U) {
    cm::SetReg(cm::SCB_VTOR, base & cortexmCpuPort.vtor_mask);
    return;
  }
  if (cortexmCpuPort.vector_copy_prepare != KVR_NULL) {
    cortexmCpuPort.vector_copy_prepare();
  }
  CpuMemCopy(cortexmCpuPort.vector_copy_dest, base, cortexmCpuPort.vector_copy_size);
  if (cortexmCpuPort.vector_copy_map != KVR_NULL) {
    cortexmCpuPort.vector_copy_map();
  }
}
} /* namespace */
