// The clock frequencies the simulated STM32 reports through LL_RCC_GetSystemClocksFreq.
#pragma once

#include "stm32_ll_rcc.h"

namespace host::stm32 {
LL_RCC_ClocksTypeDef &Clocks();
}  // namespace host::stm32
