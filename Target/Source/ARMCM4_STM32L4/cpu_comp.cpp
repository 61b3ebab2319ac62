/* Global interrupt masking (GCC). */
#include "boot.h"
#include "cpu_comp.h"

void CpuIrqDisable(void) { CmIrqDisable(); }

void CpuIrqEnable(void) { CmIrqEnable(); }
