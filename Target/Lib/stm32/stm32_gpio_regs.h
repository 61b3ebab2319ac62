/* Registers of the STM32 GPIO ports, named as the reference manuals name them. Two designs:
 * the F1's (CRL/CRH with four bits MODE/CNF per pin, IDR, ODR, BSRR, BRR) and the one of
 * every other family (MODER, OTYPER, OSPEEDR, PUPDR, IDR, ODR, BSRR, AFRL/AFRH, BRR). Port
 * bases and the port reset bits differ by family: tGpioLayout. */
#ifndef KVR_STM32_GPIO_REGS_H
#define KVR_STM32_GPIO_REGS_H

#include "kvr_lib_types.h"
#include "stm32_rcc_regs.h"

namespace stm32 {

/* F1 */
namespace gpio_f1 {
constexpr kvr_addr CRL = 0x00U, CRH = 0x04U, IDR = 0x08U, ODR = 0x0CU, BSRR = 0x10U, BRR = 0x14U, LCKR = 0x18U;
/* Per pin: MODE bits 1:0 (0 input, 1 output 10 MHz, 2 output 2 MHz, 3 output 50 MHz), CNF
 * bits 3:2 (input: 0 analog, 1 floating, 2 pull; output: 0 push-pull, 1 open-drain,
 * 2 alternate push-pull, 3 alternate open-drain). */
constexpr kvr_int32u CR_RESET = 0x44444444U; /* every pin a floating input */
/* AFIO: clock enable APB2ENR bit 0; MAPR with the CAN remap and the debug port setting. */
constexpr kvr_addr AFIO_BASE = 0x40010000U;
constexpr kvr_addr AFIO_MAPR = 0x04U;
constexpr kvr_int32u AFIO_MAPR_CAN_REMAP_SHIFT = 13U; /* 0 PA11/PA12, 2 PB8/PB9, 3 PD0/PD1 */
constexpr kvr_int32u AFIO_MAPR_CAN_REMAP = 3U << 13;
constexpr kvr_int32u AFIO_MAPR_SWJ_CFG = 7U << 24;    /* write-only, reads undefined */
} /* namespace gpio_f1 */

/* F0, F2, F3, F4, F7, G0, L4 */
namespace gpio {
constexpr kvr_addr MODER = 0x00U, OTYPER = 0x04U, OSPEEDR = 0x08U, PUPDR = 0x0CU, IDR = 0x10U, ODR = 0x14U,
                   BSRR = 0x18U, LCKR = 0x1CU, AFRL = 0x20U, AFRH = 0x24U, BRR = 0x28U;
constexpr kvr_int32u MODE_INPUT = 0U, MODE_OUTPUT = 1U, MODE_AF = 2U, MODE_ANALOG = 3U;
constexpr kvr_int32u PULL_NONE = 0U, PULL_UP = 1U, PULL_DOWN = 2U;
} /* namespace gpio */

struct tGpioLayout
{
  kvr_addr port_a;       /* base of port A; port n at port_a + 0x400 * n */
  bool f1_design;        /* CRL/CRH */
  tRccBus reset_bus;     /* the bus whose reset register holds the port resets */
  kvr_int32u reset_bit0; /* reset (and enable) bit of port A; port n at bit0 + n */
  kvr_int32u moder_reset_a, moder_reset_b; /* MODER after reset, ports A and B */
  kvr_int32u moder_reset;                  /* the other ports */
  kvr_int32u pupdr_reset_a, pupdr_reset_b;
  kvr_int32u ospeedr_reset_a, ospeedr_reset_b;
};

constexpr tGpioLayout GPIO_F0 = {0x48000000U, false, RCC_BUS_AHB1, 17U, 0x28000000U, 0U, 0U, 0x24000000U, 0U, 0x0C000000U, 0U};
constexpr tGpioLayout GPIO_F1 = {0x40010800U, true, RCC_BUS_APB2_GRP1, 2U, 0U, 0U, 0U, 0U, 0U, 0U, 0U};
constexpr tGpioLayout GPIO_F3 = {0x48000000U, false, RCC_BUS_AHB1, 17U, 0xA8000000U, 0x00000280U, 0U, 0x64000000U, 0x00000100U, 0x0C000000U, 0x000000C0U};
constexpr tGpioLayout GPIO_F2F4F7 = {0x40020000U, false, RCC_BUS_AHB1, 0U, 0xA8000000U, 0x00000280U, 0U, 0x64000000U, 0x00000100U, 0x0C000000U, 0x000000C0U};
constexpr tGpioLayout GPIO_G0 = {0x50000000U, false, RCC_BUS_IOP, 0U, 0xEBFFFFFFU, 0xFFFFFFFFU, 0xFFFFFFFFU, 0x24000000U, 0U, 0x0C000000U, 0U};
constexpr tGpioLayout GPIO_L4 = {0x48000000U, false, RCC_BUS_AHB2, 0U, 0xABFFFFFFU, 0xFFFFFEBFU, 0xFFFFFFFFU, 0x64000000U, 0x00000100U, 0x0C000000U, 0U};

} /* namespace stm32 */

#endif /* KVR_STM32_GPIO_REGS_H */
