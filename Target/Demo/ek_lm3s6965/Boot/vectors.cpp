/* The board's own vector table at flash address 0 and its reset handler. Only reset is
 * expected: interrupts stay masked, so every other entry ends in the core's assertion. */
#include "boot.h"
#include "startup.h"
#include "vector_table.h"

extern "C" {
void UnusedISR(void);
}

namespace {
/* 16 core exceptions and 44 interrupts of the LM3S6965. */
constexpr kvr_int32u kVectorCount = 60U;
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
