/* A vector table built as a constant, for the boards that carry their own: word 0 the end
 * of the stack, word 1 the reset handler, every other entry (reserved ones included) one
 * handler for the unexpected. Placed at the start of flash by the linker script. */
#ifndef KVR_VECTOR_TABLE_H
#define KVR_VECTOR_TABLE_H

#include "kvr_lib_types.h"

using tCmVector = void (*)(void);

template <kvr_int32u N>
struct tCmVectorTable
{
  const void *stack_end;
  tCmVector entries[N - 1U];
};

template <kvr_int32u N>
constexpr tCmVectorTable<N> CmMakeVectorTable(const void *stack_end, tCmVector reset, tCmVector unused)
{
  static_assert(N >= 2U, "a vector table holds at least the stack end and the reset vector");
  tCmVectorTable<N> table{stack_end, {}};
  table.entries[0] = reset;
  for (kvr_int32u i = 1U; i < (N - 1U); ++i)
  {
    table.entries[i] = unused;
  }
  return table;
}

#endif /* KVR_VECTOR_TABLE_H */
