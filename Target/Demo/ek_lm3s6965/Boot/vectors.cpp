/* The board's own vector table at flash address 0 and its reset handler. Only reset is
 * expected: interrupts stay masked, so every other entry ends in the core's assertion. */
#include "boot.h"
#include "startup.h"

extern "C" {
void reset_handler(void);
void UnusedISR(void);
}

namespace {
constexpr kvr_int32u kVectorCount = 60U;  /* 16 core exceptions and 44 interrupts */

using tVector = void (*)(void);

/* Builds the table as a constant so that it lands in flash without any start-up work. */
struct tVectorTable
{
  const void *stack_end;
  tVector entries[kVectorCount - 1U];
};

constexpr tVectorTable MakeTable()
{
  tVectorTable table{__stack_top__, {}};
  table.entries[0] = reset_handler;
  for (kvr_int32u i = 1U; i < (kVectorCount - 1U); ++i)
  {
    table.entries[i] = UnusedISR;
  }
  return table;
}
} /* namespace */

extern "C" {
[[gnu::section(".isr_vector")]] extern const tVectorTable __vector_table;
const tVectorTable __vector_table = MakeTable();

/* Loads the stack pointer with the end of the stack area, then runs the C start-up. */
[[gnu::naked]] void reset_handler(void)
{
  __asm volatile(
      "ldr r0, =__stack_top__\n"
      "mov sp, r0\n"
      "b Reset_Handler\n");
}

void UnusedISR(void)
{
  AssertFailure((const kvr_char *)__FILE__, (kvr_int32u)__LINE__);
}
}

ASSERT_CT(sizeof(tVectorTable) == (kVectorCount * 4U));
