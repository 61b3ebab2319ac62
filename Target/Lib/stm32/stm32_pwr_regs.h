/* Registers of the STM32 power controller (PWR) that the clock set-up uses, named as the
 * reference manuals name them: the regulator voltage scale of the F4 and F7, the F7
 * over-drive, the L4 voltage range. PWR sits at 0x40007000 on every family. */
#ifndef KVR_STM32_PWR_REGS_H
#define KVR_STM32_PWR_REGS_H

#include "kvr_lib_types.h"

namespace stm32 {

constexpr kvr_addr PWR_BASE = 0x40007000U;

/* F4 (F405, F407): CR, CSR. F2 has no voltage scaling. */
namespace pwr_f4 {
constexpr kvr_addr CR = 0x00U, CSR = 0x04U;
constexpr kvr_int32u CR_VOS = 1U << 14;     /* 1 = scale 1 (reset) */
constexpr kvr_int32u CSR_VOSRDY = 1U << 14;
constexpr kvr_int32u CR_RESET = CR_VOS;
} /* namespace pwr_f4 */

/* F7: CR1, CSR1. */
namespace pwr_f7 {
constexpr kvr_addr CR1 = 0x00U, CSR1 = 0x04U;
constexpr kvr_int32u CR1_VOS_SHIFT = 14U, CR1_VOS = 3U << 14; /* 3 = scale 1 (reset) */
constexpr kvr_int32u CR1_ODEN = 1U << 16, CR1_ODSWEN = 1U << 17;
constexpr kvr_int32u CSR1_VOSRDY = 1U << 14, CSR1_ODRDY = 1U << 16, CSR1_ODSWRDY = 1U << 17;
constexpr kvr_int32u CR1_RESET = CR1_VOS;
} /* namespace pwr_f7 */

/* L4: CR1, SR2. */
namespace pwr_l4 {
constexpr kvr_addr CR1 = 0x00U, SR2 = 0x14U;
constexpr kvr_int32u CR1_VOS_SHIFT = 9U, CR1_VOS = 3U << 9; /* 1 = range 1 (reset), 2 = range 2 */
constexpr kvr_int32u SR2_VOSF = 1U << 10;                   /* set while the regulator changes */
constexpr kvr_int32u CR1_RESET = 1U << CR1_VOS_SHIFT;
} /* namespace pwr_l4 */

} /* namespace stm32 */

#endif /* KVR_STM32_PWR_REGS_H */
