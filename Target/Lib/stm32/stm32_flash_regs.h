/* Registers of the STM32 embedded flash controllers, named as the reference manuals name
 * them. Three controller designs serve the eight families: the F0/F1/F3 controller (page
 * erase by address, half-word programming), the F2/F4/F7 controller (sector erase by
 * number, programming width set by PSIZE) and the G0/L4 controller (page erase by index,
 * double-word programming). The drivers, the register model and the emulator share this
 * header. */
#ifndef KVR_STM32_FLASH_REGS_H
#define KVR_STM32_FLASH_REGS_H

#include <stdint.h>

namespace stm32 {

/* Start of the on-chip flash array of every family. */
constexpr uint32_t FLASH_BASE = 0x08000000U;

/* Key sequence that unlocks FLASH_CR (all three designs). */
constexpr uint32_t FLASH_KEY1 = 0x45670123U;
constexpr uint32_t FLASH_KEY2 = 0xCDEF89ABU;

/* ---- F0, F1, F3 ---- */
namespace flash_f0f1f3 {
constexpr uint32_t FLASH_R_BASE = 0x40022000U;
constexpr uint32_t ACR     = 0x00U;
constexpr uint32_t KEYR    = 0x04U;
constexpr uint32_t OPTKEYR = 0x08U;
constexpr uint32_t SR      = 0x0CU;
constexpr uint32_t CR      = 0x10U;
constexpr uint32_t AR      = 0x14U;
constexpr uint32_t OBR     = 0x1CU;

constexpr uint32_t ACR_LATENCY = 0x7U << 0;
constexpr uint32_t ACR_PRFTBE  = 1U << 4;

constexpr uint32_t SR_BSY      = 1U << 0;
constexpr uint32_t SR_PGERR    = 1U << 2;
constexpr uint32_t SR_WRPRTERR = 1U << 4;
constexpr uint32_t SR_EOP      = 1U << 5;
constexpr uint32_t SR_ERRORS   = SR_PGERR | SR_WRPRTERR;

constexpr uint32_t CR_PG   = 1U << 0;
constexpr uint32_t CR_PER  = 1U << 1;
constexpr uint32_t CR_MER  = 1U << 2;
constexpr uint32_t CR_STRT = 1U << 6;
constexpr uint32_t CR_LOCK = 1U << 7;
} /* namespace flash_f0f1f3 */

/* ---- F2, F4, F7 ---- */
namespace flash_f2f4f7 {
constexpr uint32_t FLASH_R_BASE = 0x40023C00U;
constexpr uint32_t ACR     = 0x00U;
constexpr uint32_t KEYR    = 0x04U;
constexpr uint32_t OPTKEYR = 0x08U;
constexpr uint32_t SR      = 0x0CU;
constexpr uint32_t CR      = 0x10U;
constexpr uint32_t OPTCR   = 0x14U;

constexpr uint32_t ACR_LATENCY = 0xFU << 0;
constexpr uint32_t ACR_PRFTEN  = 1U << 8;
constexpr uint32_t ACR_ICEN    = 1U << 9;  /* F2, F4: instruction cache; F7: ARTEN */
constexpr uint32_t ACR_DCEN    = 1U << 10; /* F2, F4 only */
constexpr uint32_t ACR_ICRST   = 1U << 11; /* F7: ARTRST */
constexpr uint32_t ACR_DCRST   = 1U << 12; /* F2, F4 only */

constexpr uint32_t SR_EOP    = 1U << 0;
constexpr uint32_t SR_OPERR  = 1U << 1;
constexpr uint32_t SR_WRPERR = 1U << 4;
constexpr uint32_t SR_PGAERR = 1U << 5;
constexpr uint32_t SR_PGPERR = 1U << 6;
constexpr uint32_t SR_PGSERR = 1U << 7;  /* F7: ERSERR */
constexpr uint32_t SR_BSY    = 1U << 16;
constexpr uint32_t SR_ERRORS = SR_OPERR | SR_WRPERR | SR_PGAERR | SR_PGPERR | SR_PGSERR;

constexpr uint32_t CR_PG         = 1U << 0;
constexpr uint32_t CR_SER        = 1U << 1;
constexpr uint32_t CR_MER        = 1U << 2;
constexpr uint32_t CR_SNB_SHIFT  = 3U;
constexpr uint32_t CR_SNB        = 0x1FU << CR_SNB_SHIFT; /* bits 6:3 on F2/F4/F746, 7:3 on F767 */
constexpr uint32_t CR_PSIZE_SHIFT = 8U;
constexpr uint32_t CR_PSIZE      = 0x3U << CR_PSIZE_SHIFT;
constexpr uint32_t CR_PSIZE_X8   = 0x0U << CR_PSIZE_SHIFT;
constexpr uint32_t CR_PSIZE_X16  = 0x1U << CR_PSIZE_SHIFT;
constexpr uint32_t CR_PSIZE_X32  = 0x2U << CR_PSIZE_SHIFT; /* 2.7-3.6 V: the boards' supply */
constexpr uint32_t CR_PSIZE_X64  = 0x3U << CR_PSIZE_SHIFT;
constexpr uint32_t CR_STRT       = 1U << 16;
constexpr uint32_t CR_LOCK       = 1U << 31;

/* F767: 1 = single-bank mode, the sector map of 256 KB sectors; 0 = two banks. */
constexpr uint32_t OPTCR_NDBANK = 1U << 29;
} /* namespace flash_f2f4f7 */

/* ---- G0, L4 ---- */
namespace flash_g0l4 {
constexpr uint32_t FLASH_R_BASE = 0x40022000U;
constexpr uint32_t ACR     = 0x00U;
constexpr uint32_t KEYR    = 0x08U;
constexpr uint32_t OPTKEYR = 0x0CU;
constexpr uint32_t SR      = 0x10U;
constexpr uint32_t CR      = 0x14U;
constexpr uint32_t OPTR    = 0x20U;

constexpr uint32_t ACR_LATENCY = 0x7U << 0;
constexpr uint32_t ACR_PRFTEN  = 1U << 8;
constexpr uint32_t ACR_ICEN    = 1U << 9;
constexpr uint32_t ACR_DCEN    = 1U << 10; /* L4 only */
constexpr uint32_t ACR_ICRST   = 1U << 11;
constexpr uint32_t ACR_DCRST   = 1U << 12; /* L4 only */

constexpr uint32_t SR_EOP     = 1U << 0;
constexpr uint32_t SR_OPERR   = 1U << 1;
constexpr uint32_t SR_PROGERR = 1U << 3;
constexpr uint32_t SR_WRPERR  = 1U << 4;
constexpr uint32_t SR_PGAERR  = 1U << 5;
constexpr uint32_t SR_SIZERR  = 1U << 6;
constexpr uint32_t SR_PGSERR  = 1U << 7;
constexpr uint32_t SR_MISERR  = 1U << 8;
constexpr uint32_t SR_FASTERR = 1U << 9;
constexpr uint32_t SR_RDERR   = 1U << 14;
constexpr uint32_t SR_OPTVERR = 1U << 15;
constexpr uint32_t SR_BSY     = 1U << 16; /* G0: BSY1 */
constexpr uint32_t SR_CFGBSY  = 1U << 18; /* G0 only */
constexpr uint32_t SR_ERRORS  = SR_OPERR | SR_PROGERR | SR_WRPERR | SR_PGAERR | SR_SIZERR | SR_PGSERR |
                                SR_MISERR | SR_FASTERR | SR_RDERR | SR_OPTVERR;

constexpr uint32_t CR_PG        = 1U << 0;
constexpr uint32_t CR_PER       = 1U << 1;
constexpr uint32_t CR_MER1      = 1U << 2;
constexpr uint32_t CR_PNB_SHIFT = 3U;
constexpr uint32_t CR_PNB_G0    = 0x3FFU << CR_PNB_SHIFT; /* page index from the start of flash */
constexpr uint32_t CR_PNB_L4    = 0xFFU << CR_PNB_SHIFT;  /* page index inside the bank */
constexpr uint32_t CR_BKER      = 1U << 11;               /* L4: 1 = bank 2 */
constexpr uint32_t CR_STRT      = 1U << 16;
constexpr uint32_t CR_OPTLOCK   = 1U << 30;
constexpr uint32_t CR_LOCK      = 1U << 31;
constexpr uint32_t CR_RESET     = CR_LOCK | CR_OPTLOCK;
constexpr uint32_t ACR_RESET_L4 = ACR_ICEN | ACR_DCEN; /* both caches on out of reset */

constexpr uint32_t PAGE_SIZE = 0x800U;
} /* namespace flash_g0l4 */

/* The 16-bit flash size word (KB) in system memory. */
constexpr uint32_t FLASHSIZE_BASE_F0F3 = 0x1FFFF7CCU;
constexpr uint32_t FLASHSIZE_BASE_F1   = 0x1FFFF7E0U;
constexpr uint32_t FLASHSIZE_BASE_F2F4 = 0x1FFF7A22U;
constexpr uint32_t FLASHSIZE_BASE_F7   = 0x1FF0F442U;
constexpr uint32_t FLASHSIZE_BASE_G0L4 = 0x1FFF75E0U;

/* The 96-bit unique ID (three words) in system memory. */
constexpr uint32_t UID_BASE_F0F3 = 0x1FFFF7ACU;
constexpr uint32_t UID_BASE_F1   = 0x1FFFF7E8U;
constexpr uint32_t UID_BASE_F2F4 = 0x1FFF7A10U;
constexpr uint32_t UID_BASE_F7   = 0x1FF0F420U;
constexpr uint32_t UID_BASE_G0L4 = 0x1FFF7590U;

} /* namespace stm32 */

#endif /* KVR_STM32_FLASH_REGS_H */
