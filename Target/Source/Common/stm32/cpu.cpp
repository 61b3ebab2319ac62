/* CPU control of the STM32 ports: masking interrupts, starting the user program, and a memory
 * copy that serves the watchdog. The family table decides how the user program's vector
 * table is made active. */
#include "boot.h"
#include "family.h"
#include "cortexm.h"
#include "stm32_hal.h"

#if (BOOT_CPU_USER_PROGRAM_START_HOOK > 0)
extern kvr_bool CpuUserProgramStartHook(void);
#endif

namespace {
/* F0: the part of the user program's vector table copied to the start of RAM. */
constexpr kvr_int16u CPU_USER_PROGRAM_VECTABLE_SIZE = 0xC0U;
constexpr kvr_addr CPU_USER_PROGRAM_RAM_BASEADDR = 0x20000000U;
constexpr kvr_int32u CPU_VTOR_MASK = 0x1FFFFF80U;

void CpuStayInBootloader(void)
{
#if (BOOT_COM_DEFERRED_INIT_ENABLE > 0)
  ComDeferredInit();
#endif
}

void CpuActivateVectorTable(kvr_addr base)
{
  if (kStm32Family.vectors == tStm32VectorTable::kRamCopy) {
    Stm32SyscfgClockEnable();
    CpuMemCopy(CPU_USER_PROGRAM_RAM_BASEADDR, base, CPU_USER_PROGRAM_VECTABLE_SIZE);
    Stm32RemapMemorySram();
  } else {
    cm::SetReg(cm::SCB_VTOR, base & CPU_VTOR_MASK);
  }
}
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
  (void)HAL_DeInit();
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
