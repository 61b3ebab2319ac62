/* Vector table of the STM32 demo programs at their link base: the chip's full length, the
 * SysTick entry for the HAL tick, every other exception and interrupt in one endless loop,
 * and the signature placeholder in the first word behind the table, which the bootloader
 * replaces with the image's checksum while it programs it. The bootloader does not load
 * the stack pointer: the start entry does. */
#include <stddef.h>

#include "startup.h"
#include "vector_table.h"

#ifndef STM32_PROG_VECTORS
#error "STM32_PROG_VECTORS (the chip's vector table length in words) is not set"
#endif

extern "C" {
void SysTick_Handler(void);
void Default_Handler(void);
}

namespace {
constexpr kvr_int32u kVectorCount = STM32_PROG_VECTORS;
constexpr kvr_int32u kSysTickVector = 15U;
/* Stands in the built image where the bootloader writes the signature. */
constexpr kvr_int32u kSignaturePlaceholder = 0x55AA11EEU;
} /* namespace */

struct tProgVectors
{
  tCmVectorTable<kVectorCount> table;
  kvr_int32u signature;
};
static_assert(offsetof(tProgVectors, signature) == 4U * kVectorCount, "the signature word follows the table");
#if defined(STM32_PROG_SLOT)
static_assert(offsetof(tProgVectors, signature) == STM32_PROG_SLOT, "the bootloader's signature slot");
#endif

namespace {
constexpr tProgVectors MakeVectors(void)
{
  tProgVectors v{CmMakeVectorTable<kVectorCount>(__stack_top__, reset_handler, Default_Handler), kSignaturePlaceholder};
  /* entries[] starts with word 1, the reset vector. */
  v.table.entries[kSysTickVector - 1U] = SysTick_Handler;
  return v;
}
} /* namespace */

extern "C" {
[[gnu::section(".isr_vector")]] extern const tProgVectors vectors;
const tProgVectors vectors = MakeVectors();

/* Every exception and interrupt the program does not serve. */
void Default_Handler(void)
{
  for (;;) {
  }
}
}
