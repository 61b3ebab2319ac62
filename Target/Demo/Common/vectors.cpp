/* The bootloader's own vector table at the start of its flash and its reset handler, for
 * the chip whose vector count the build gives (KVR_VECTOR_COUNT: 16 core exceptions plus the
 * chip's interrupts). Only reset is expected: interrupts stay masked, so every other entry
 * ends in the core's assertion. */
#include "boot.h"
#include "startup.h"
#include "vector_table.h"

#ifndef KVR_VECTOR_COUNT
#error "KVR_VECTOR_COUNT (the chip's vector table length in words) is not set by the build"
#endif

extern "C" {
void UnusedISR(void);
}

namespace {
constexpr kvr_int32u kVectorCount = KVR_VECTOR_COUNT;
} /* namespace */

extern "C" {
[[gnu::section(".isr_vector")]] extern const tCmVectorTable<kVectorCount> __vector_table;
const tCmVectorTable<kVectorCount> __vector_table =
    CmMakeVectorTable<kVectorCount>(__stack_top__, reset_handler, UnusedISR);

void UnusedISR(void)
{
  AssertFailure((const kvr_char *)__FILE__, (kvr_int32u)__LINE__);
}
}

ASSERT_CT(sizeof(__vector_table) == (kVectorCount * 4U));
