/* CPU control data of the LM3S port (cortexm_cpu.cpp): the user program's vector table
 * through VTOR (TBLOFF, bits 31:7), no peripheral de-initialisation before the jump. */
#include "boot.h"
#include "cortexm_cpu.h"

extern constexpr tCortexmCpuPort cortexmCpuPort = {0xFFFFFF80U, 0U, 0U, KVR_NULL, KVR_NULL, KVR_NULL};
