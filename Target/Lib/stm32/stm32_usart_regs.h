/* USART registers as the reference manuals name them. Two register layouts exist: the older
 * one of the F1, F2 and F4 (SR, DR, BRR, CR1 to CR3, GTPR) and the newer one of the F0, G0,
 * F3, L4 and F7 (CR1 to CR3, BRR, GTPR, RTOR, RQR, ISR, ICR, RDR, TDR; PRESC on the G0).
 * The flag and control bits sit at the same positions in both, except UE. Driver and
 * register model read the layout from here. */
#ifndef KVR_STM32_USART_REGS_H
#define KVR_STM32_USART_REGS_H

#include "kvr_lib_types.h"

namespace stm32 {

/* Register offsets from the USART's base. The status register is SR (older) or ISR (newer);
 * on the older layout DR serves as both the receive and the transmit data register. */
struct tUsartLayout
{
  kvr_addr CR1, CR2, CR3, BRR, STATUS, RDR, TDR;
  kvr_int32u CR1_UE; /* USART enable: bit 13 (older), bit 0 (newer) */
  bool has_presc;    /* the newer layout's PRESC exists (used on the G0 only) */
};

/* F1, F2, F4: SR 0x00, DR 0x04, BRR 0x08, CR1 0x0C, CR2 0x10, CR3 0x14. */
constexpr tUsartLayout USART_LAYOUT_SR = {0x0CU, 0x10U, 0x14U, 0x08U, 0x00U, 0x04U, 0x04U, 1U << 13, false};
/* F0, G0, F3, L4, F7: CR1 0x00, CR2 0x04, CR3 0x08, BRR 0x0C, ISR 0x1C, RDR 0x24, TDR 0x28. */
constexpr tUsartLayout USART_LAYOUT_ISR = {0x00U, 0x04U, 0x08U, 0x0CU, 0x1CU, 0x24U, 0x28U, 1U << 0, true};
constexpr kvr_addr USART_PRESC = 0x2CU; /* newer layout, G0: kernel clock prescaler */

/* SR / ISR. */
constexpr kvr_int32u USART_SR_ORE  = 1U << 3;
constexpr kvr_int32u USART_SR_RXNE = 1U << 5; /* G0: RXNE_RXFNE */
constexpr kvr_int32u USART_SR_TC   = 1U << 6;
constexpr kvr_int32u USART_SR_TXE  = 1U << 7; /* G0: TXE_TXFNF */

/* CR1 (UE: see tUsartLayout). */
constexpr kvr_int32u USART_CR1_RE     = 1U << 2;
constexpr kvr_int32u USART_CR1_TE     = 1U << 3;
constexpr kvr_int32u USART_CR1_PS     = 1U << 9;
constexpr kvr_int32u USART_CR1_PCE    = 1U << 10;
constexpr kvr_int32u USART_CR1_M0     = 1U << 12; /* "M" on the older layout */
constexpr kvr_int32u USART_CR1_OVER8  = 1U << 15; /* not on the F1 */
constexpr kvr_int32u USART_CR1_M1     = 1U << 28; /* newer layout only */
constexpr kvr_int32u USART_CR1_FIFOEN = 1U << 29; /* G0 only */

/* CR2. */
constexpr kvr_int32u USART_CR2_CLKEN = 1U << 11;
constexpr kvr_int32u USART_CR2_STOP  = 3U << 12;
constexpr kvr_int32u USART_CR2_LINEN = 1U << 14;

/* CR3. */
constexpr kvr_int32u USART_CR3_IREN  = 1U << 1;
constexpr kvr_int32u USART_CR3_HDSEL = 1U << 3;
constexpr kvr_int32u USART_CR3_SCEN  = 1U << 5;
constexpr kvr_int32u USART_CR3_RTSE  = 1U << 8;
constexpr kvr_int32u USART_CR3_CTSE  = 1U << 9;

/* PRESC: divisors of the kernel clock by field value (G0). */
constexpr kvr_int16u USART_PRESC_DIV[12] = {1U, 2U, 4U, 6U, 8U, 10U, 12U, 16U, 32U, 64U, 128U, 256U};

} /* namespace stm32 */

#endif /* KVR_STM32_USART_REGS_H */
