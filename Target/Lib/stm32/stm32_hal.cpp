/* HAL_DeInit on the RCC of the family the build is for: every peripheral bus reset pulsed,
 * then the board's HAL_MspDeInit. */
#include "stm32_family.h"
#include "stm32_hal.h"
#include "stm32_ll_rcc.h"
#include "kvr_mem.h"

namespace {

constexpr const stm32::tRccLayout &R = kStm32Rcc;

/* Bits of each bus reset register that stay out of the pulse: the flash interface of the G0
 * and L4 (bit 8 of AHBRSTR / AHB1RSTR) while the program runs from that flash. */
constexpr kvr_int32u KeptOutOfReset(kvr_int32u bus)
{
  return ((KVR_STM32_FAMILY == KVR_STM32_G0 || KVR_STM32_FAMILY == KVR_STM32_L4) && bus == stm32::RCC_BUS_AHB1) ? (1U << 8) : 0U;
}

} /* namespace */

__attribute__((weak)) void HAL_MspDeInit(void) {}

HAL_StatusTypeDef HAL_DeInit(void)
{
  for (kvr_int32u bus = 0U; bus < sizeof R.rstr / sizeof R.rstr[0]; ++bus) {
    if (R.rstr[bus] == stm32::RCC_NONE) continue;
    MemWrite32(R.base + R.rstr[bus], 0xFFFFFFFFU & ~KeptOutOfReset(bus));
    MemWrite32(R.base + R.rstr[bus], 0U);
  }
  HAL_MspDeInit();
  return HAL_OK;
}
