/* What distinguishes the Cortex-M ports when the bootloader hands over to the user program,
 * as data: each port defines one constant `cortexmCpuPort` that the shared CPU control in
 * cortexm_cpu.cpp reads. */
#ifndef KVR_CORTEXM_CPU_H
#define KVR_CORTEXM_CPU_H

#include "kvr_types.h"

struct tCortexmCpuPort {
  /* The VTOR bits the core implements; the user program base is written through this mask.
   * 0: the core has no VTOR, the vector table is copied instead. */
  kvr_int32u vtor_mask;
  /* Without VTOR: the first `vector_copy_size` bytes of the user program's vector table go
   * to `vector_copy_dest`; `vector_copy_prepare` runs before the copy and `vector_copy_map`
   * after it (F0: the SYSCFG clock, then SRAM mapped at address 0). */
  kvr_addr   vector_copy_dest;
  kvr_int16u vector_copy_size;
  void (*vector_copy_prepare)(void);
  void (*vector_copy_map)(void);
  /* Returns the peripherals to their reset state before the jump; null: nothing to do. */
  void (*peripherals_deinit)(void);
};

extern const tCortexmCpuPort cortexmCpuPort;

#endif /* KVR_CORTEXM_CPU_H */
