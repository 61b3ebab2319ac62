/* Registers of the full-speed USB device controller with packet memory (STM32F1, STM32F3),
 * named as in the reference manual. The registers are 16 bits wide in 32-bit slots. The
 * 512-byte packet memory is seen by the CPU as one 16-bit half-word in the low half of each
 * 32-bit slot: USB byte offset o lies at USB_PMAADDR + 2 * (o & ~1). Driver, register model
 * and emulator take every offset and bit from here. */
#ifndef KVR_STM32_USB_REGS_H
#define KVR_STM32_USB_REGS_H

#include <stdint.h>

namespace stm32::usbfs {

constexpr uint32_t USB_REG_BASE = 0x40005C00U; /* registers */
constexpr uint32_t USB_PMAADDR = 0x40006000U; /* packet memory */
constexpr uint32_t PMA_SIZE = 512U;           /* bytes of packet memory */
constexpr uint32_t EP_COUNT = 8U;             /* endpoint registers EP0R to EP7R */

/* Register offsets from USB_REG_BASE. */
constexpr uint32_t EPR(uint32_t n) { return 4U * n; } /* EP0R .. EP7R, 0x00 .. 0x1C */
constexpr uint32_t CNTR = 0x40U;
constexpr uint32_t ISTR = 0x44U;
constexpr uint32_t FNR = 0x48U;
constexpr uint32_t DADDR = 0x4CU;
constexpr uint32_t BTABLE = 0x50U;

/* EPnR. Toggle bits flip where a 1 is written; CTR bits clear where a 0 is written. */
constexpr uint32_t EP_EA = 0x000FU;          /* endpoint address, plain */
constexpr uint32_t EP_STAT_TX = 0x0030U;     /* toggle */
constexpr uint32_t EP_DTOG_TX = 0x0040U;     /* toggle */
constexpr uint32_t EP_CTR_TX = 0x0080U;      /* write 0 clears */
constexpr uint32_t EP_KIND = 0x0100U;        /* plain */
constexpr uint32_t EP_TYPE = 0x0600U;        /* plain */
constexpr uint32_t EP_SETUP = 0x0800U;       /* read-only */
constexpr uint32_t EP_STAT_RX = 0x3000U;     /* toggle */
constexpr uint32_t EP_DTOG_RX = 0x4000U;     /* toggle */
constexpr uint32_t EP_CTR_RX = 0x8000U;      /* write 0 clears */
constexpr uint32_t EP_STAT_TX_SHIFT = 4U;
constexpr uint32_t EP_STAT_RX_SHIFT = 12U;
constexpr uint32_t EP_TYPE_SHIFT = 9U;
/* Bits a write keeps as they are: the plain fields. */
constexpr uint32_t EP_PLAIN = EP_EA | EP_KIND | EP_TYPE;
/* Bits that are toggled by writing 1. */
constexpr uint32_t EP_TOGGLES = EP_STAT_TX | EP_DTOG_TX | EP_STAT_RX | EP_DTOG_RX;

/* STAT_TX and STAT_RX values. */
constexpr uint32_t EP_STAT_DISABLED = 0U;
constexpr uint32_t EP_STAT_STALL = 1U;
constexpr uint32_t EP_STAT_NAK = 2U;
constexpr uint32_t EP_STAT_VALID = 3U;

/* EP_TYPE values. */
constexpr uint32_t EPTYPE_BULK = 0U;
constexpr uint32_t EPTYPE_CONTROL = 1U;
constexpr uint32_t EPTYPE_ISO = 2U;
constexpr uint32_t EPTYPE_INTERRUPT = 3U;

/* CNTR. */
constexpr uint32_t CNTR_FRES = 1U << 0;
constexpr uint32_t CNTR_PDWN = 1U << 1;
constexpr uint32_t CNTR_LP_MODE = 1U << 2;
constexpr uint32_t CNTR_FSUSP = 1U << 3;
constexpr uint32_t CNTR_RESUME = 1U << 4;
constexpr uint32_t CNTR_ESOFM = 1U << 8;
constexpr uint32_t CNTR_SOFM = 1U << 9;
constexpr uint32_t CNTR_RESETM = 1U << 10;
constexpr uint32_t CNTR_SUSPM = 1U << 11;
constexpr uint32_t CNTR_WKUPM = 1U << 12;
constexpr uint32_t CNTR_ERRM = 1U << 13;
constexpr uint32_t CNTR_PMAOVRM = 1U << 14;
constexpr uint32_t CNTR_CTRM = 1U << 15;

/* ISTR. CTR, DIR and EP_ID are read-only; the other flags clear where a 0 is written. */
constexpr uint32_t ISTR_EP_ID = 0x000FU;
constexpr uint32_t ISTR_DIR = 1U << 4;
constexpr uint32_t ISTR_ESOF = 1U << 8;
constexpr uint32_t ISTR_SOF = 1U << 9;
constexpr uint32_t ISTR_RESET = 1U << 10;
constexpr uint32_t ISTR_SUSP = 1U << 11;
constexpr uint32_t ISTR_WKUP = 1U << 12;
constexpr uint32_t ISTR_ERR = 1U << 13;
constexpr uint32_t ISTR_PMAOVR = 1U << 14;
constexpr uint32_t ISTR_CTR = 1U << 15;
constexpr uint32_t ISTR_CLEARABLE = ISTR_ESOF | ISTR_SOF | ISTR_RESET | ISTR_SUSP | ISTR_WKUP | ISTR_ERR | ISTR_PMAOVR;

/* FNR: frame number. */
constexpr uint32_t FNR_FN = 0x07FFU;

/* DADDR. */
constexpr uint32_t DADDR_ADD = 0x007FU;
constexpr uint32_t DADDR_EF = 0x0080U;

/* Buffer descriptor table in packet memory (at BTABLE): 8 bytes per endpoint. Offsets in
 * USB bytes from the entry. */
constexpr uint32_t BT_ENTRY_SIZE = 8U;
constexpr uint32_t BT_ADDR_TX = 0U;
constexpr uint32_t BT_COUNT_TX = 2U;
constexpr uint32_t BT_ADDR_RX = 4U;
constexpr uint32_t BT_COUNT_RX = 6U;
constexpr uint32_t COUNT_TX_MASK = 0x03FFU;
constexpr uint32_t COUNT_RX_MASK = 0x03FFU;     /* bytes received, read-only */
constexpr uint32_t COUNT_RX_NUM_BLOCK_SHIFT = 10U;
constexpr uint32_t COUNT_RX_NUM_BLOCK = 0x7C00U;
constexpr uint32_t COUNT_RX_BL_SIZE = 0x8000U; /* blocks of 32 bytes, else of 2 bytes */

/* The receive buffer size that COUNT_RX announces. */
constexpr uint32_t RxBufferSize(uint32_t count_rx)
{
  const uint32_t blocks = (count_rx & COUNT_RX_NUM_BLOCK) >> COUNT_RX_NUM_BLOCK_SHIFT;
  return ((count_rx & COUNT_RX_BL_SIZE) != 0U) ? 32U * (blocks + 1U) : 2U * blocks;
}

/* The COUNT_RX value announcing a buffer of `size` bytes (rounded up to what fits). */
constexpr uint32_t RxBufferCount(uint32_t size)
{
  if (size > 62U) {
    return COUNT_RX_BL_SIZE | ((((size + 31U) / 32U) - 1U) << COUNT_RX_NUM_BLOCK_SHIFT);
  }
  return ((size + 1U) / 2U) << COUNT_RX_NUM_BLOCK_SHIFT;
}

/* CPU address of the half-word at USB byte offset `offset` of the packet memory. */
constexpr uint32_t PmaAddress(uint32_t offset) { return USB_PMAADDR + 2U * (offset & ~1U); }

} /* namespace stm32::usbfs */

#endif /* KVR_STM32_USB_REGS_H */
