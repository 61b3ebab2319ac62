/* Global interrupt masking of the G0 port (GCC): CpuIrqDisable and CpuIrqEnable of cpu.h
 * set and clear PRIMASK. */
#ifndef KVR_CPU_COMP_H
#define KVR_CPU_COMP_H
#include "cortexm.h"
#endif
