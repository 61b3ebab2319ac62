/* Cortex-M core operations on the chip. */
#include "cortexm.h"

void CmIrqDisable(void)
{
  // The clobber keeps the compiler from moving memory accesses across the masking.
  __asm volatile("cpsid i" ::: "memory");
}

void CmIrqEnable(void)
{
  __asm volatile("cpsie i" ::: "memory");
}

bool CmIrqMasked(void)
{
  kvr_int32u primask;
  __asm volatile("mrs %0, primask" : "=r"(primask));
  return (primask & 1U) != 0U;
}

void CmSystemReset(void)
{
  // Completes earlier writes before the reset is requested.
  __asm volatile("dsb" ::: "memory");
  cm::SetReg(cm::SCB_AIRCR, cm::SCB_AIRCR_VECTKEY | cm::SCB_AIRCR_SYSRESETREQ);
  __asm volatile("dsb" ::: "memory");
  // The reset may take effect late; spin until then.
  for (;;)
  {
  }
}

void CmCallEntry(kvr_addr entry)
{
  // A clear bit 0 would fault.
  reinterpret_cast<void (*)(void)>(entry)();
}
