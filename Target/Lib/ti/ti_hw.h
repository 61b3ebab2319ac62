/* Register map of the TI LM3S/TM4C peripherals the system drives: base addresses, register
 * offsets and bit masks, and one 32-bit accessor. The drivers above read like the data
 * sheet's own sequences. */
#ifndef KVR_TI_HW_H
#define KVR_TI_HW_H

#include "kvr_lib_types.h"
#include "kvr_mem.h"

namespace ti {

inline kvr_int32u Reg(kvr_addr addr) { return MemRead32(addr); }
inline void SetReg(kvr_addr addr, kvr_int32u value) { MemWrite32(addr, value); }
inline void SetBits(kvr_addr addr, kvr_int32u bits) { SetReg(addr, Reg(addr) | bits); }
inline void ClearBits(kvr_addr addr, kvr_int32u bits) { SetReg(addr, Reg(addr) & ~bits); }

/* ---- system control ---- */
constexpr kvr_addr SYSCTL_BASE = 0x400FE000U;
constexpr kvr_addr SYSCTL_DID0   = SYSCTL_BASE + 0x000U;
constexpr kvr_addr SYSCTL_DID1   = SYSCTL_BASE + 0x004U;
constexpr kvr_addr SYSCTL_DC0    = SYSCTL_BASE + 0x008U;
constexpr kvr_addr SYSCTL_DC1    = SYSCTL_BASE + 0x010U;
constexpr kvr_addr SYSCTL_DC2    = SYSCTL_BASE + 0x014U;
constexpr kvr_addr SYSCTL_DC4    = SYSCTL_BASE + 0x01CU;
constexpr kvr_addr SYSCTL_LDOPCTL = SYSCTL_BASE + 0x034U;
constexpr kvr_addr SYSCTL_SRCR0  = SYSCTL_BASE + 0x040U;
constexpr kvr_addr SYSCTL_RIS    = SYSCTL_BASE + 0x050U;
constexpr kvr_addr SYSCTL_IMC    = SYSCTL_BASE + 0x054U;
constexpr kvr_addr SYSCTL_MISC   = SYSCTL_BASE + 0x058U;
constexpr kvr_addr SYSCTL_RESC   = SYSCTL_BASE + 0x05CU;
constexpr kvr_addr SYSCTL_RCC    = SYSCTL_BASE + 0x060U;
constexpr kvr_addr SYSCTL_PLLCFG = SYSCTL_BASE + 0x064U;
constexpr kvr_addr SYSCTL_RCC2   = SYSCTL_BASE + 0x070U;
constexpr kvr_addr SYSCTL_RCGC0  = SYSCTL_BASE + 0x100U;  /* RCGC1, RCGC2 follow, 4 bytes apart */
constexpr kvr_addr SYSCTL_USECRL = SYSCTL_BASE + 0x140U;
constexpr kvr_addr SYSCTL_USER0  = SYSCTL_BASE + 0x1E0U;  /* MAC address octets 1-3 */
constexpr kvr_addr SYSCTL_USER1  = SYSCTL_BASE + 0x1E4U;  /* MAC address octets 4-6 */
constexpr kvr_addr SYSCTL_FMPRE0 = SYSCTL_BASE + 0x200U;  /* FMPRE1-3 at 0x204..0x20C */
constexpr kvr_addr SYSCTL_FMPPE0 = SYSCTL_BASE + 0x400U;  /* FMPPE1-3 at 0x404..0x40C */
/* Gating, software reset and protection registers come in banks of this many words. */
constexpr kvr_int32u SYSCTL_BANK_WORDS = 3U;
constexpr kvr_int32u SYSCTL_FMP_WORDS  = 4U;
constexpr kvr_int32u SYSCTL_FMP_BLOCK  = 0x800U;  /* bytes guarded by one protection bit */

constexpr kvr_int32u SYSCTL_RESC_SW  = 1U << 4;
constexpr kvr_int32u SYSCTL_RESC_POR = 1U << 1;

constexpr kvr_int32u SYSCTL_INT_PLL_LOCK = 1U << 6;

constexpr kvr_int32u RCC_SYSDIV_SHIFT = 23U;
constexpr kvr_int32u RCC_SYSDIV_M     = 0xFU << RCC_SYSDIV_SHIFT;
constexpr kvr_int32u RCC_USESYSDIV    = 1U << 22;
constexpr kvr_int32u RCC_PWRDN        = 1U << 13;
constexpr kvr_int32u RCC_OEN          = 1U << 12;
constexpr kvr_int32u RCC_BYPASS       = 1U << 11;
constexpr kvr_int32u RCC_XTAL_SHIFT   = 6U;
constexpr kvr_int32u RCC_XTAL_M       = 0xFU << RCC_XTAL_SHIFT;
constexpr kvr_int32u RCC_OSCSRC_SHIFT = 4U;
constexpr kvr_int32u RCC_OSCSRC_M     = 0x3U << RCC_OSCSRC_SHIFT;
constexpr kvr_int32u RCC_IOSCDIS      = 1U << 1;
constexpr kvr_int32u RCC_MOSCDIS      = 1U << 0;
constexpr kvr_int32u RCC2_USERCC2     = 1U << 31;
constexpr kvr_int32u RCC2_SYSDIV2_SHIFT = 23U;
constexpr kvr_int32u RCC2_SYSDIV2_M   = 0x3FU << RCC2_SYSDIV2_SHIFT;
constexpr kvr_int32u RCC2_OSCSRC2_SHIFT = 4U;
constexpr kvr_int32u RCC2_OSCSRC2_M   = 0x7U << RCC2_OSCSRC2_SHIFT;
constexpr kvr_int32u RCC2_PWRDN2      = 1U << 13;
constexpr kvr_int32u RCC2_BYPASS2     = 1U << 11;

/* Crystal frequency per RCC XTAL field value. */
constexpr kvr_int32u XTAL_HZ[16] = {
  1000000U, 1843200U, 2000000U, 2457600U, 3579545U, 3686400U, 4000000U, 4096000U,
  4915200U, 5000000U, 5120000U, 6000000U, 6144000U, 7372800U, 8000000U, 8192000U,
};
/* Internal oscillator (Fury class, rev A2) and the 30 kHz low-power oscillator. */
constexpr kvr_int32u INTERNAL_OSC_HZ = 12000000U;
constexpr kvr_int32u LOW_POWER_OSC_HZ = 30000U;

/* PLL output after its fixed divide by 2, the input of the system divider. */
constexpr kvr_int32u PLL_DIVIDER_INPUT_HZ = 200000000U;
/* Polls of the PLL lock flag before giving up, and delay loops around oscillator changes. */
constexpr kvr_int32u PLL_LOCK_POLLS   = 32768U;
constexpr kvr_int32u MOSC_START_LOOPS = 524288U;
constexpr kvr_int32u CLOCK_SETTLE_LOOPS = 16U;

/* ---- GPIO (APB aperture) ---- */
constexpr kvr_addr GPIO_PORTA_BASE = 0x40004000U;
constexpr kvr_addr GPIO_PORTB_BASE = 0x40005000U;
constexpr kvr_addr GPIO_PORTC_BASE = 0x40006000U;
constexpr kvr_addr GPIO_PORTD_BASE = 0x40007000U;
constexpr kvr_addr GPIO_PORTE_BASE = 0x40024000U;
constexpr kvr_addr GPIO_PORTF_BASE = 0x40025000U;
constexpr kvr_addr GPIO_PORTG_BASE = 0x40026000U;

constexpr kvr_addr GPIO_O_DATA  = 0x000U;  /* address bits 9:2 mask the pins accessed */
constexpr kvr_addr GPIO_O_DIR   = 0x400U;
constexpr kvr_addr GPIO_O_AFSEL = 0x420U;
constexpr kvr_addr GPIO_O_DR2R  = 0x500U;
constexpr kvr_addr GPIO_O_DR4R  = 0x504U;
constexpr kvr_addr GPIO_O_DR8R  = 0x508U;
constexpr kvr_addr GPIO_O_ODR   = 0x50CU;
constexpr kvr_addr GPIO_O_PUR   = 0x510U;
constexpr kvr_addr GPIO_O_PDR   = 0x514U;
constexpr kvr_addr GPIO_O_DEN   = 0x51CU;
constexpr kvr_addr GPIO_O_SLR   = 0x518U;
constexpr kvr_addr GPIO_O_LOCK  = 0x520U;
constexpr kvr_addr GPIO_O_CR    = 0x524U;
constexpr kvr_addr GPIO_DATA_END = 0x400U;  /* the masked data aperture ends here */
constexpr kvr_int32u GPIO_LOCK_KEY = 0x1ACCE551U;
constexpr kvr_int32u GPIO_PORT_SIZE = 0x1000U;

/* ---- UART ---- */
constexpr kvr_addr UART0_BASE = 0x4000C000U;
constexpr kvr_addr UART_O_DR   = 0x000U;
constexpr kvr_addr UART_O_ECR  = 0x004U;
constexpr kvr_addr UART_O_FR   = 0x018U;
constexpr kvr_addr UART_O_IBRD = 0x024U;
constexpr kvr_addr UART_O_FBRD = 0x028U;
constexpr kvr_addr UART_O_LCRH = 0x02CU;
constexpr kvr_addr UART_O_CTL  = 0x030U;
constexpr kvr_int32u UART_FR_TXFE = 1U << 7;
constexpr kvr_int32u UART_FR_RXFF = 1U << 6;
constexpr kvr_int32u UART_FR_TXFF = 1U << 5;
constexpr kvr_int32u UART_FR_RXFE = 1U << 4;
constexpr kvr_int32u UART_FR_BUSY = 1U << 3;
constexpr kvr_int32u UART_LCRH_FEN = 1U << 4;
constexpr kvr_int32u UART_CTL_RXE = 1U << 9;
constexpr kvr_int32u UART_CTL_TXE = 1U << 8;
constexpr kvr_int32u UART_CTL_UARTEN = 1U << 0;
constexpr kvr_int32u UART_DR_DATA_M = 0xFFU;
constexpr kvr_int32u UART_DR_OE = 1U << 11;
constexpr kvr_int32u UART_RSR_OE = 1U << 3;
constexpr kvr_int32u UART_FIFO_DEPTH = 16U;
constexpr kvr_int32u UART_PORT_SIZE = 0x1000U;

/* ---- SSI ---- */
constexpr kvr_addr SSI0_BASE = 0x40008000U;
constexpr kvr_addr SSI_O_CR0  = 0x000U;
constexpr kvr_addr SSI_O_CR1  = 0x004U;
constexpr kvr_addr SSI_O_DR   = 0x008U;
constexpr kvr_addr SSI_O_SR   = 0x00CU;
constexpr kvr_addr SSI_O_CPSR = 0x010U;
constexpr kvr_int32u SSI_CR0_SCR_SHIFT = 8U;
constexpr kvr_int32u SSI_CR1_MS  = 1U << 2;
constexpr kvr_int32u SSI_CR0_SCR_M = 0xFFU << SSI_CR0_SCR_SHIFT;
constexpr kvr_int32u SSI_CR0_DSS_M = 0xFU;
constexpr kvr_int32u SSI_CR1_LBM = 1U << 0;
constexpr kvr_int32u SSI_CR1_SSE = 1U << 1;
constexpr kvr_int32u SSI_SR_BSY = 1U << 4;
constexpr kvr_int32u SSI_SR_RFF = 1U << 3;
constexpr kvr_int32u SSI_SR_RNE = 1U << 2;
constexpr kvr_int32u SSI_SR_TNF = 1U << 1;
constexpr kvr_int32u SSI_SR_TFE = 1U << 0;
constexpr kvr_int32u SSI_FIFO_DEPTH = 8U;
constexpr kvr_int32u SSI_PORT_SIZE = 0x1000U;

/* ---- flash controller ---- */
constexpr kvr_addr FLASH_CTRL_BASE = 0x400FD000U;
constexpr kvr_addr FLASH_FMA    = FLASH_CTRL_BASE + 0x000U;
constexpr kvr_addr FLASH_FMD    = FLASH_CTRL_BASE + 0x004U;
constexpr kvr_addr FLASH_FMC    = FLASH_CTRL_BASE + 0x008U;
constexpr kvr_addr FLASH_FCRIS  = FLASH_CTRL_BASE + 0x00CU;
constexpr kvr_addr FLASH_FCIM   = FLASH_CTRL_BASE + 0x010U;
constexpr kvr_addr FLASH_FCMISC = FLASH_CTRL_BASE + 0x014U;
constexpr kvr_int32u FLASH_FMA_OFFSET_M = 0x3FFFFU;
constexpr kvr_int32u FLASH_FMC_WRKEY = 0xA4420000U;
constexpr kvr_int32u FLASH_FMC_WRKEY_M = 0xFFFF0000U;
constexpr kvr_int32u FLASH_FMC_COMT   = 1U << 3;
constexpr kvr_int32u FLASH_FMC_MERASE = 1U << 2;
constexpr kvr_int32u FLASH_FMC_ERASE = 1U << 1;
constexpr kvr_int32u FLASH_FMC_WRITE = 1U << 0;
constexpr kvr_int32u FLASH_FCRIS_PRIS = 1U << 1;
constexpr kvr_int32u FLASH_FCRIS_ARIS = 1U << 0;
constexpr kvr_int32u FLASH_ERASE_UNIT = 0x400U;
constexpr kvr_int32u FLASH_CTRL_SIZE = 0x1000U;
constexpr kvr_int32u SYSCTL_SIZE = 0x1000U;

/* ---- Ethernet controller (MAC with integrated PHY) ---- */
constexpr kvr_addr ETH_BASE = 0x40048000U;
constexpr kvr_int32u ETH_SIZE = 0x1000U;
constexpr kvr_addr MAC_O_RIS  = 0x000U;  /* read: raw interrupt status; write: IACK */
constexpr kvr_addr MAC_O_IACK = 0x000U;
constexpr kvr_addr MAC_O_IM   = 0x004U;
constexpr kvr_addr MAC_O_RCTL = 0x008U;
constexpr kvr_addr MAC_O_TCTL = 0x00CU;
constexpr kvr_addr MAC_O_DATA = 0x010U;
constexpr kvr_addr MAC_O_IA0  = 0x014U;
constexpr kvr_addr MAC_O_IA1  = 0x018U;
constexpr kvr_addr MAC_O_THR  = 0x01CU;
constexpr kvr_addr MAC_O_MCTL = 0x020U;
constexpr kvr_addr MAC_O_MDV  = 0x024U;
constexpr kvr_addr MAC_O_MTXD = 0x02CU;
constexpr kvr_addr MAC_O_MRXD = 0x030U;
constexpr kvr_addr MAC_O_NP   = 0x034U;
constexpr kvr_addr MAC_O_TR   = 0x038U;

constexpr kvr_int32u MAC_INT_PHY   = 1U << 6;
constexpr kvr_int32u MAC_INT_MD    = 1U << 5;
constexpr kvr_int32u MAC_INT_RXER  = 1U << 4;
constexpr kvr_int32u MAC_INT_FOV   = 1U << 3;
constexpr kvr_int32u MAC_INT_TXEMP = 1U << 2;
constexpr kvr_int32u MAC_INT_TXER  = 1U << 1;
constexpr kvr_int32u MAC_INT_RX    = 1U << 0;
constexpr kvr_int32u MAC_INT_ALL   = 0x7FU;
constexpr kvr_int32u MAC_RCTL_RSTFIFO = 1U << 4;
constexpr kvr_int32u MAC_RCTL_BADCRC  = 1U << 3;
constexpr kvr_int32u MAC_RCTL_PRMS    = 1U << 2;
constexpr kvr_int32u MAC_RCTL_AMUL    = 1U << 1;
constexpr kvr_int32u MAC_RCTL_RXEN    = 1U << 0;
constexpr kvr_int32u MAC_TCTL_DUPLEX  = 1U << 4;
constexpr kvr_int32u MAC_TCTL_CRC     = 1U << 2;
constexpr kvr_int32u MAC_TCTL_PADEN   = 1U << 1;
constexpr kvr_int32u MAC_TCTL_TXEN    = 1U << 0;
constexpr kvr_int32u MAC_MCTL_REGADR_SHIFT = 3U;
constexpr kvr_int32u MAC_MCTL_REGADR_M = 0x1FU << MAC_MCTL_REGADR_SHIFT;
constexpr kvr_int32u MAC_MCTL_WRITE   = 1U << 1;
constexpr kvr_int32u MAC_MCTL_START   = 1U << 0;
constexpr kvr_int32u MAC_NP_M         = 0x3FU;
constexpr kvr_int32u MAC_TR_NEWTX     = 1U << 0;
/* The MII clock may run at most at this rate: MDC = SysClk / (2 * (MDV + 1)). */
constexpr kvr_int32u MAC_MDC_MAX_HZ   = 2500000U;
/* Receive FIFO: the first word holds the frame length (bits 15:0), which counts itself (2
 * bytes), the frame and its 4 FCS bytes. Transmit FIFO: the first word holds the payload
 * length, the frame without its 14 header bytes. */
constexpr kvr_int32u MAC_FIFO_BYTES   = 2048U;
constexpr kvr_int32u MAC_RX_LEN_EXTRA = 6U;
constexpr kvr_int32u MAC_TX_HEADER_BYTES = 14U;
constexpr kvr_int32u MAC_TX_MAX_FRAME = 2046U;
/* Polls of the MII control register before a PHY access gives up. */
constexpr kvr_int32u MAC_MII_POLLS = 100000U;

/* PHY registers (through MCTL). */
constexpr kvr_int32u PHY_MR0 = 0U;
constexpr kvr_int32u PHY_MR1 = 1U;
constexpr kvr_int32u PHY_MR1_LINK = 1U << 2;

} /* namespace ti */

#endif /* KVR_TI_HW_H */
