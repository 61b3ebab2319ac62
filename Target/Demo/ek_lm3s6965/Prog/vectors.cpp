/* The program's own vector table at its link base with the signature placeholder right
 * behind it. The bootloader points VTOR at this table before it calls the reset entry but
 * does not load the stack pointer: the shared start entry (startup.cpp) does. */
#include <stddef.h>
#include <stdint.h>

#include "startup.h"
#include "time.h"
#include "vector_table.h"

extern "C" {
void UnusedISR(void);
void __error__(char *filename, uint32_t line);
}

/* 16 core exceptions and 44 interrupts of the LM3S6965. */
constexpr kvr_int32u kVectorCount = 60U;
/* Exception number of SysTick. */
constexpr kvr_int32u kSysTickVector = 15U;
/* Stands in the built image where the bootloader writes the signature while programming. */
constexpr kvr_int32u kSignaturePlaceholder = 0x55AA11EEU;

struct tProgVectors
{
  tCmVectorTable<kVectorCount> table;
  kvr_int32u signature;
};
static_assert(offsetof(tProgVectors, signature) == 0xF0U, "the signature word follows the table at 0xF0");

namespace {
constexpr tProgVectors MakeVectors(void)
{
  tProgVectors v{CmMakeVectorTable<kVectorCount>(__stack_top__, reset_handler, UnusedISR), kSignaturePlaceholder};
  /* entries[] starts with word 1, the reset vector. */
  v.table.entries[kSysTickVector - 1U] = TimerISRHandler;
  return v;
}
} /* namespace */

extern "C" {
[[gnu::section(".isr_vector")]] extern const tProgVectors vectors;
const tProgVectors vectors = MakeVectors();

/* Every vector the program does not serve. */
void UnusedISR(void)
{
  for (;;)
  {
  }
}

/* Error hook of the driver library routines. */
void __error__(char *filename, uint32_t line)
{
  (void)filename;
  (void)line;
  for (;;)
  {
  }
}
}
