/* Global interrupt masking of the LM3S port (PRIMASK). */
#include "boot.h"
#include "cortexm.h"

void CpuIrqDisable(void)
{
  CmIrqDisable();
}

void CpuIrqEnable(void)
{
  CmIrqEnable();
}
