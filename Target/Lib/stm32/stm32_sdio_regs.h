/* Registers of the STM32 F2/F4 SDIO card host, named as the reference manuals name them. */
#ifndef KVR_STM32_SDIO_REGS_H
#define KVR_STM32_SDIO_REGS_H

#include "kvr_lib_types.h"

namespace stm32 {

constexpr kvr_addr SDIO_BASE = 0x40012C00U;

namespace sdio {
constexpr kvr_addr POWER = 0x00U, CLKCR = 0x04U, ARG = 0x08U, CMD = 0x0CU, RESPCMD = 0x10U,
                   RESP1 = 0x14U, RESP2 = 0x18U, RESP3 = 0x1CU, RESP4 = 0x20U, DTIMER = 0x24U,
                   DLEN = 0x28U, DCTRL = 0x2CU, DCOUNT = 0x30U, STA = 0x34U, ICR = 0x38U,
                   MASK = 0x3CU, FIFOCNT = 0x48U, FIFO = 0x80U;
constexpr kvr_addr BLOCK_SIZE = 0x100U; /* the FIFO occupies 0x80 to 0xFC */

constexpr kvr_int32u POWER_PWRCTRL_ON = 3U;

constexpr kvr_int32u CLKCR_CLKDIV = 0xFFU; /* SDIO_CK = SDIOCLK / (CLKDIV + 2) */
constexpr kvr_int32u CLKCR_CLKEN = 1U << 8;
constexpr kvr_int32u CLKCR_PWRSAV = 1U << 9;
constexpr kvr_int32u CLKCR_BYPASS = 1U << 10;
constexpr kvr_int32u CLKCR_WIDBUS = 3U << 11; /* 00 1-bit, 01 4-bit, 10 8-bit */
constexpr kvr_int32u CLKCR_WIDBUS_4 = 1U << 11;
constexpr kvr_int32u CLKCR_NEGEDGE = 1U << 13;
constexpr kvr_int32u CLKCR_HWFC_EN = 1U << 14;

constexpr kvr_int32u CMD_CMDINDEX = 0x3FU;
constexpr kvr_int32u CMD_WAITRESP_SHORT = 1U << 6;
constexpr kvr_int32u CMD_WAITRESP_LONG = 3U << 6;
constexpr kvr_int32u CMD_WAITRESP = 3U << 6;
constexpr kvr_int32u CMD_WAITINT = 1U << 8;
constexpr kvr_int32u CMD_WAITPEND = 1U << 9;
constexpr kvr_int32u CMD_CPSMEN = 1U << 10;

constexpr kvr_int32u DCTRL_DTEN = 1U << 0;
constexpr kvr_int32u DCTRL_DTDIR = 1U << 1; /* card to host */
constexpr kvr_int32u DCTRL_DTMODE = 1U << 2;
constexpr kvr_int32u DCTRL_DMAEN = 1U << 3;
constexpr kvr_int32u DCTRL_DBLOCKSIZE_SHIFT = 4U; /* block of 2^DBLOCKSIZE bytes */
constexpr kvr_int32u DCTRL_DBLOCKSIZE = 0xFU << 4;

constexpr kvr_int32u STA_CCRCFAIL = 1U << 0;
constexpr kvr_int32u STA_DCRCFAIL = 1U << 1;
constexpr kvr_int32u STA_CTIMEOUT = 1U << 2;
constexpr kvr_int32u STA_DTIMEOUT = 1U << 3;
constexpr kvr_int32u STA_TXUNDERR = 1U << 4;
constexpr kvr_int32u STA_RXOVERR = 1U << 5;
constexpr kvr_int32u STA_CMDREND = 1U << 6;
constexpr kvr_int32u STA_CMDSENT = 1U << 7;
constexpr kvr_int32u STA_DATAEND = 1U << 8;
constexpr kvr_int32u STA_STBITERR = 1U << 9;
constexpr kvr_int32u STA_DBCKEND = 1U << 10;
constexpr kvr_int32u STA_CMDACT = 1U << 11;
constexpr kvr_int32u STA_TXACT = 1U << 12;
constexpr kvr_int32u STA_RXACT = 1U << 13;
constexpr kvr_int32u STA_TXFIFOHE = 1U << 14;
constexpr kvr_int32u STA_RXFIFOHF = 1U << 15;
constexpr kvr_int32u STA_TXFIFOF = 1U << 16;
constexpr kvr_int32u STA_RXFIFOF = 1U << 17;
constexpr kvr_int32u STA_TXFIFOE = 1U << 18;
constexpr kvr_int32u STA_RXFIFOE = 1U << 19;
constexpr kvr_int32u STA_TXDAVL = 1U << 20;
constexpr kvr_int32u STA_RXDAVL = 1U << 21;
constexpr kvr_int32u STA_SDIOIT = 1U << 22;
/* The static flags, cleared by writing their bits to ICR. */
constexpr kvr_int32u STA_STATIC = 0x000007FFU | STA_SDIOIT;

constexpr kvr_int32u FIFO_WORDS = 32U;
/* RXFIFOHF: at least this many words to read; TXFIFOHE: room for at least this many. */
constexpr kvr_int32u FIFO_HALF_WORDS = 8U;
} /* namespace sdio */

} /* namespace stm32 */

#endif /* KVR_STM32_SDIO_REGS_H */
