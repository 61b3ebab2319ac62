// Register addresses and bit positions of the STM32 USART and bxCAN, copied from the
// reference manuals, against the register headers that drivers and models share: a
// transcription error cannot hide by being the same on both sides.
#include <gtest/gtest.h>

#include "stm32_bxcan_regs.h"
#include "stm32_hal_can.h"
#include "stm32_usart_regs.h"

namespace {
using namespace stm32;

// The header value comes from the shared constants while the manual value is typed in as a number,
// so the two have no common source. Offsets, bit masks and shifted fields alike fit the 32 bits.
struct Fact {
  const char *name;
  kvr_int32u header;
  kvr_int32u manual;
};

// The older and the newer layout share register names but not positions, so each is checked entry
// by entry: UE is bit 13 in the one and bit 0 in the other.
TEST(Stm32Registers, UsartLayoutsAndBitsAsTheManualsGiveThem)
{
  // RDR and TDR are separate members in both layouts. In the older one both must give 0x04, as one
  // address serves reading and writing; in the newer they are 0x24 and 0x28. The entries from RXNE
  // on are plain constants used with either layout, so they appear once.
  const Fact facts[] = {
    // F1, F2, F4: SR 0x00, DR 0x04, BRR 0x08, CR1 0x0C, UE bit 13.
    {"SR", USART_LAYOUT_SR.STATUS, 0x00U},
    {"DR (receive)", USART_LAYOUT_SR.RDR, 0x04U},
    {"DR (transmit)", USART_LAYOUT_SR.TDR, 0x04U},
    {"BRR (older)", USART_LAYOUT_SR.BRR, 0x08U},
    {"CR1 (older)", USART_LAYOUT_SR.CR1, 0x0CU},
    {"CR2 (older)", USART_LAYOUT_SR.CR2, 0x10U},
    {"CR3 (older)", USART_LAYOUT_SR.CR3, 0x14U},
    {"UE (older)", USART_LAYOUT_SR.CR1_UE, 1U << 13},
    // F0, G0, F3, L4, F7: CR1 0x00, BRR 0x0C, ISR 0x1C, RDR 0x24, TDR 0x28, PRESC 0x2C, UE bit 0.
    {"CR1", USART_LAYOUT_ISR.CR1, 0x00U},
    {"CR2", USART_LAYOUT_ISR.CR2, 0x04U},
    {"CR3", USART_LAYOUT_ISR.CR3, 0x08U},
    {"BRR", USART_LAYOUT_ISR.BRR, 0x0CU},
    {"ISR", USART_LAYOUT_ISR.STATUS, 0x1CU},
    {"RDR", USART_LAYOUT_ISR.RDR, 0x24U},
    {"TDR", USART_LAYOUT_ISR.TDR, 0x28U},
    {"PRESC", USART_PRESC, 0x2CU},
    {"UE", USART_LAYOUT_ISR.CR1_UE, 1U << 0},
    {"RXNE", USART_SR_RXNE, 1U << 5},
    {"TC", USART_SR_TC, 1U << 6},
    {"TXE", USART_SR_TXE, 1U << 7},
    {"RE", USART_CR1_RE, 1U << 2},
    {"TE", USART_CR1_TE, 1U << 3},
    {"M0", USART_CR1_M0, 1U << 12},
    {"OVER8", USART_CR1_OVER8, 1U << 15},
    {"M1", USART_CR1_M1, 1U << 28},
    {"FIFOEN", USART_CR1_FIFOEN, 1U << 29},
    {"STOP", USART_CR2_STOP, 0x3000U},
    {"LINEN", USART_CR2_LINEN, 1U << 14},
    {"RTSE", USART_CR3_RTSE, 1U << 8},
    {"CTSE", USART_CR3_CTSE, 1U << 9},
  };
  // EXPECT lets the loop go on after a mismatch, so one run reports every wrong entry, told apart
  // by f.name.
  for (const Fact &f : facts) EXPECT_EQ(f.header, f.manual) << f.name;
}

// Status bits of the later mailboxes are found by shifting those of mailbox 0: TXOK at bit 1 moves
// up by 8 to bit 9 for mailbox 1. The filter split is taken out of the reset value the same way,
// masked with 0x3F00 and shifted down by 8, which must leave bank 14.
TEST(Stm32Registers, BxCanAddressesAndBitsAsTheManualsGiveThem)
{
  // Repeated registers are checked as the sum of base, stride and offset, so an error in one of
  // the parts shows. TIR2 is 0x180 + 2 * 0x10 + 0 = 0x1A0, and F13R2 is 0x240 + 13 * 8 + 4 =
  // 0x2AC. Bit timing fields hold the segment length less one, so a tseg1 of 5 is 4 << 16 =
  // 0x00040000.
  const Fact facts[] = {
    {"CAN1 base", CAN1_BASE, 0x40006400U},
    {"CAN2 base", CAN2_BASE, 0x40006800U},
    {"MSR", CAN_MSR, 0x004U},
    {"TSR", CAN_TSR, 0x008U},
    {"RF0R", CAN_RF0R, 0x00CU},
    {"RF1R", CAN_RF1R, 0x010U},
    {"BTR", CAN_BTR, 0x01CU},
    {"TIR2", CAN_TX_MAILBOX + 2U * CAN_MAILBOX_SIZE + CAN_TIR, 0x1A0U},
    {"TDTR1", CAN_TX_MAILBOX + 1U * CAN_MAILBOX_SIZE + CAN_TDTR, 0x194U},
    {"RDLR0", CAN_RX_FIFO + CAN_TDLR, 0x1B8U},
    {"RIR1", CAN_RX_FIFO + CAN_MAILBOX_SIZE + CAN_TIR, 0x1C0U},
    {"FMR", CAN_FMR, 0x200U},
    {"FM1R", CAN_FM1R, 0x204U},
    {"FS1R", CAN_FS1R, 0x20CU},
    {"FFA1R", CAN_FFA1R, 0x214U},
    {"FA1R", CAN_FA1R, 0x21CU},
    {"F13R2", CAN_FILTER_BANK + 13U * CAN_FILTER_BANK_SIZE + CAN_FR2, 0x2ACU},
    {"F27R1", CAN_FILTER_BANK + 27U * CAN_FILTER_BANK_SIZE + CAN_FR1, 0x318U},
    {"INRQ", CAN_MCR_INRQ, 1U << 0},
    {"SLEEP", CAN_MCR_SLEEP, 1U << 1},
    {"RFLM", CAN_MCR_RFLM, 1U << 3},
    {"NART", CAN_MCR_NART, 1U << 4},
    {"TTCM", CAN_MCR_TTCM, 1U << 7},
    {"MCR reset", CAN_MCR_RESET_VALUE, 0x00010002U},
    {"INAK", CAN_MSR_INAK, 1U << 0},
    {"SLAK", CAN_MSR_SLAK, 1U << 1},
    {"MSR reset", CAN_MSR_RESET_VALUE, 0x00000C02U},
    {"TME0", CAN_TSR_TME0, 1U << 26},
    {"TME0-2", CAN_TSR_TME, 0x1C000000U},
    {"CODE", CAN_TSR_CODE, 0x03000000U},
    {"TXOK1", CAN_TSR_TXOK0 << CAN_TSR_MAILBOX_SHIFT, 1U << 9},
    {"FOVR0", CAN_RFR_FOVR, 1U << 4},
    {"RFOM0", CAN_RFR_RFOM, 1U << 5},
    {"TS1 of tseg1 5", 4U << CAN_BTR_TS1_SHIFT, 0x00040000U},
    {"TS2 of tseg2 2", 1U << CAN_BTR_TS2_SHIFT, 0x00100000U},
    {"SILM", CAN_BTR_SILM, 1U << 31},
    {"TIR of 0x7E1", 0x7E1U << CAN_TIR_STID_SHIFT, 0xFC200000U},
    {"IDE", CAN_TIR_IDE, 1U << 2},
    {"RTR", CAN_TIR_RTR, 1U << 1},
    {"FMI", CAN_RDTR_FMI, 0x0000FF00U},
    {"CAN2SB", CAN_FMR_CAN2SB, 0x00003F00U},
    {"FMR reset CAN2SB", (CAN_FMR_RESET_VALUE & CAN_FMR_CAN2SB) >> CAN_FMR_CAN2SB_SHIFT, 14U},
  };
  for (const Fact &f : facts) EXPECT_EQ(f.header, f.manual) << f.name;
}

}  // namespace
