/* CPU control of the LM3S port: start-up masking, the start of the user program, and the
 * byte copy the core uses for memory by address. */
#include "boot.h"
#include "cortexm.h"

void CpuInit(void)
{
  CpuIrqDisable();
}

void CpuStartUserProgram(void)
{
  if (NvmVerifyChecksum() == KVR_TRUE)
  {
#if (BOOT_CPU_USER_PROGRAM_START_HOOK > 0)
    if (CpuUserProgramStartHook() == KVR_TRUE)
#endif
    {
#if (BOOT_COM_ENABLE > 0)
      ComFree();
#endif
      TimerReset();
      /* The user program's vector table becomes the active one. */
      const kvr_addr base = NvmGetUserProgBaseAddress();
      cm::SetReg(cm::SCB_VTOR, base);
      const kvr_addr entry = MemRead32(base + 4U);
      CpuIrqEnable();
      CmCallEntry(entry);
    }
  }
#if (BOOT_COM_DEFERRED_INIT_ENABLE > 0)
  /* No program to start: bring up the deferred transports for the host. */
  ComDeferredInit();
#endif
}

void CpuMemCopy(kvr_addr dest, kvr_addr src, kvr_int16u len)
{
  for (kvr_int16u i = 0U; i < len; ++i)
  {
    MemWrite8(dest + i, MemRead8(src + i));
    CopService();
  }
}
