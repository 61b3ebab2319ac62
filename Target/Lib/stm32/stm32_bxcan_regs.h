/* bxCAN registers as the reference manuals name them, the same on every family with a
 * bxCAN. The filter registers exist in CAN1 only and serve CAN2 from bank CAN2SB on, on the
 * chips with two controllers. Driver and register model read the layout from here. */
#ifndef KVR_STM32_BXCAN_REGS_H
#define KVR_STM32_BXCAN_REGS_H

#include "kvr_lib_types.h"

namespace stm32 {

/* Control and status registers, offsets from the controller's base. */
constexpr kvr_addr CAN_MCR  = 0x000U;
constexpr kvr_addr CAN_MSR  = 0x004U;
constexpr kvr_addr CAN_TSR  = 0x008U;
constexpr kvr_addr CAN_RF0R = 0x00CU;
constexpr kvr_addr CAN_RF1R = 0x010U;
constexpr kvr_addr CAN_IER  = 0x014U;
constexpr kvr_addr CAN_ESR  = 0x018U;
constexpr kvr_addr CAN_BTR  = 0x01CU;

/* Transmit mailbox m at CAN_TX_MAILBOX + m * CAN_MAILBOX_SIZE: TIR, TDTR, TDLR, TDHR.
 * Receive FIFO f at CAN_RX_FIFO + f * CAN_MAILBOX_SIZE: RIR, RDTR, RDLR, RDHR. */
constexpr kvr_addr CAN_TX_MAILBOX = 0x180U;
constexpr kvr_addr CAN_RX_FIFO    = 0x1B0U;
constexpr kvr_addr CAN_MAILBOX_SIZE = 0x10U;
constexpr kvr_addr CAN_TIR  = 0x0U; /* and RIR */
constexpr kvr_addr CAN_TDTR = 0x4U; /* and RDTR */
constexpr kvr_addr CAN_TDLR = 0x8U; /* and RDLR: data bytes 0 to 3, byte 0 lowest */
constexpr kvr_addr CAN_TDHR = 0xCU; /* and RDHR: data bytes 4 to 7 */
constexpr kvr_int32u CAN_TX_MAILBOXES = 3U;
constexpr kvr_int32u CAN_RX_FIFO_DEPTH = 3U;

/* Filter registers (CAN1 only). Bank n: FR1 at CAN_FILTER_BANK + 8 n, FR2 4 bytes on. */
constexpr kvr_addr CAN_FMR   = 0x200U;
constexpr kvr_addr CAN_FM1R  = 0x204U;
constexpr kvr_addr CAN_FS1R  = 0x20CU;
constexpr kvr_addr CAN_FFA1R = 0x214U;
constexpr kvr_addr CAN_FA1R  = 0x21CU;
constexpr kvr_addr CAN_FILTER_BANK = 0x240U;
constexpr kvr_addr CAN_FILTER_BANK_SIZE = 8U;
constexpr kvr_addr CAN_FR1 = 0x0U; /* 32-bit mask mode: identifier */
constexpr kvr_addr CAN_FR2 = 0x4U; /* 32-bit mask mode: mask */
constexpr kvr_int32u CAN_FILTER_BANKS_SINGLE = 14U; /* chips with one controller */
constexpr kvr_int32u CAN_FILTER_BANKS_DUAL   = 28U; /* chips with CAN1 and CAN2 */

/* MCR. */
constexpr kvr_int32u CAN_MCR_INRQ  = 1U << 0;
constexpr kvr_int32u CAN_MCR_SLEEP = 1U << 1;
constexpr kvr_int32u CAN_MCR_TXFP  = 1U << 2;
constexpr kvr_int32u CAN_MCR_RFLM  = 1U << 3;
constexpr kvr_int32u CAN_MCR_NART  = 1U << 4;
constexpr kvr_int32u CAN_MCR_AWUM  = 1U << 5;
constexpr kvr_int32u CAN_MCR_ABOM  = 1U << 6;
constexpr kvr_int32u CAN_MCR_TTCM  = 1U << 7;
constexpr kvr_int32u CAN_MCR_RESET_VALUE = 0x00010002U; /* DBF, SLEEP */

/* MSR. */
constexpr kvr_int32u CAN_MSR_INAK = 1U << 0;
constexpr kvr_int32u CAN_MSR_SLAK = 1U << 1;
constexpr kvr_int32u CAN_MSR_RESET_VALUE = 0x00000C02U; /* SAMP, RX, SLAK */

/* TSR: per mailbox m the flags at bit 8 m (RQCP, TXOK, ALST, TERR); CODE, TME. */
constexpr kvr_int32u CAN_TSR_RQCP0 = 1U << 0;
constexpr kvr_int32u CAN_TSR_TXOK0 = 1U << 1;
constexpr kvr_int32u CAN_TSR_TERR0 = 1U << 3;
constexpr kvr_int32u CAN_TSR_MAILBOX_SHIFT = 8U; /* the next mailbox's flags */
constexpr kvr_int32u CAN_TSR_CODE_SHIFT = 24U;
constexpr kvr_int32u CAN_TSR_CODE = 3U << CAN_TSR_CODE_SHIFT;
constexpr kvr_int32u CAN_TSR_TME0 = 1U << 26; /* TME1, TME2 follow */
constexpr kvr_int32u CAN_TSR_TME  = 7U << 26;

/* RF0R / RF1R. */
constexpr kvr_int32u CAN_RFR_FMP   = 3U << 0;
constexpr kvr_int32u CAN_RFR_FULL  = 1U << 3;
constexpr kvr_int32u CAN_RFR_FOVR  = 1U << 4;
constexpr kvr_int32u CAN_RFR_RFOM  = 1U << 5;

/* BTR. */
constexpr kvr_int32u CAN_BTR_BRP  = 0x3FFU; /* prescaler - 1 */
constexpr kvr_int32u CAN_BTR_TS1_SHIFT = 16U; /* tseg1 - 1 */
constexpr kvr_int32u CAN_BTR_TS2_SHIFT = 20U; /* tseg2 - 1 */
constexpr kvr_int32u CAN_BTR_SJW_SHIFT = 24U; /* sjw - 1 */
constexpr kvr_int32u CAN_BTR_LBKM = 1U << 30;
constexpr kvr_int32u CAN_BTR_SILM = 1U << 31;
constexpr kvr_int32u CAN_BTR_RESET_VALUE = 0x01230000U;

/* TIR / RIR: standard identifier in bits 31 to 21, extended in bits 31 to 3. */
constexpr kvr_int32u CAN_TIR_TXRQ = 1U << 0;
constexpr kvr_int32u CAN_TIR_RTR  = 1U << 1;
constexpr kvr_int32u CAN_TIR_IDE  = 1U << 2;
constexpr kvr_int32u CAN_TIR_STID_SHIFT = 21U;
constexpr kvr_int32u CAN_TIR_EXID_SHIFT = 3U;
constexpr kvr_int32u CAN_STID_MAX = 0x7FFU;
constexpr kvr_int32u CAN_EXID_MAX = 0x1FFFFFFFU;

/* TDTR / RDTR. */
constexpr kvr_int32u CAN_TDTR_DLC = 0xFU;
constexpr kvr_int32u CAN_TDTR_TGT = 1U << 8;
constexpr kvr_int32u CAN_RDTR_FMI_SHIFT = 8U;
constexpr kvr_int32u CAN_RDTR_FMI = 0xFFU << CAN_RDTR_FMI_SHIFT;
constexpr kvr_int32u CAN_RDTR_TIME_SHIFT = 16U;

/* FMR. */
constexpr kvr_int32u CAN_FMR_FINIT = 1U << 0;
constexpr kvr_int32u CAN_FMR_CAN2SB_SHIFT = 8U;
constexpr kvr_int32u CAN_FMR_CAN2SB = 0x3FU << CAN_FMR_CAN2SB_SHIFT;
constexpr kvr_int32u CAN_FMR_RESET_VALUE = 0x2A1C0E01U; /* CAN2SB 14, FINIT */

} /* namespace stm32 */

#endif /* KVR_STM32_BXCAN_REGS_H */
