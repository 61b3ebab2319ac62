/* Registers of the STM32 system configuration controller (SYSCFG) that the ports and boards
 * use, named as the reference manuals name them: the memory mapped at address 0 (F0
 * CFGR1.MEM_MODE), the L4 flash bank swap (MEMRMP.FB_MODE), and on F2/F4/F7 the Ethernet
 * interface select and the I/O compensation cell. The F1 has AFIO instead
 * (stm32_gpio_regs.h). */
#ifndef KVR_STM32_SYSCFG_REGS_H
#define KVR_STM32_SYSCFG_REGS_H

#include "kvr_lib_types.h"

namespace stm32 {

/* F0, F3, G0, L4: SYSCFG at 0x40010000; F2, F4, F7 at 0x40013800. */
constexpr kvr_addr SYSCFG_BASE_LOW = 0x40010000U;
constexpr kvr_addr SYSCFG_BASE_HIGH = 0x40013800U;

/* F0: CFGR1 at offset 0. */
constexpr kvr_addr SYSCFG_CFGR1 = SYSCFG_BASE_LOW + 0x00U;
constexpr kvr_int32u SYSCFG_CFGR1_MEM_MODE = 0x3U;      /* bits 1:0 */
constexpr kvr_int32u SYSCFG_CFGR1_MEM_MODE_SRAM = 0x3U; /* embedded SRAM at address 0 */

/* L4: MEMRMP at offset 0. */
constexpr kvr_addr SYSCFG_MEMRMP = SYSCFG_BASE_LOW + 0x00U;
constexpr kvr_int32u SYSCFG_MEMRMP_FB_MODE = 1U << 8; /* bank 2 mapped at 0x08000000 */

/* F2, F4, F7: PMC (Ethernet MII or RMII) and CMPCR (I/O compensation cell). */
constexpr kvr_addr SYSCFG_PMC = SYSCFG_BASE_HIGH + 0x04U;
constexpr kvr_int32u SYSCFG_PMC_MII_RMII_SEL = 1U << 23;
constexpr kvr_addr SYSCFG_CMPCR = SYSCFG_BASE_HIGH + 0x20U;
constexpr kvr_int32u SYSCFG_CMPCR_CMP_PD = 1U << 0;
constexpr kvr_int32u SYSCFG_CMPCR_READY = 1U << 8;

} /* namespace stm32 */

#endif /* KVR_STM32_SYSCFG_REGS_H */
