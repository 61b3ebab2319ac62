// Host implementation of LL_RCC_GetSystemClocksFreq: the frequencies a test sets.
#include "host_rcc_clocks.h"

namespace host::stm32 {
LL_RCC_ClocksTypeDef &Clocks()
{
  static LL_RCC_ClocksTypeDef clocks{};
  return clocks;
}
}  // namespace host::stm32

void LL_RCC_GetSystemClocksFreq(LL_RCC_ClocksTypeDef *clocks) { *clocks = host::stm32::Clocks(); }
