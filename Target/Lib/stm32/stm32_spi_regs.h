/* Registers of the STM32 SPI controllers, named as the reference manuals name them. Two
 * designs: the one of the F1, F2 and F4 (frame size by CR1.DFF, one receive buffer) and the
 * one of the F0, F3, G0, L4 and F7 (frame size by CR2.DS, a 32-bit receive FIFO with the
 * RXNE threshold FRXTH, data packing: a 16-bit access to DR carries two 8-bit frames). */
#ifndef KVR_STM32_SPI_REGS_H
#define KVR_STM32_SPI_REGS_H

#include "kvr_lib_types.h"

namespace stm32 {

constexpr kvr_addr SPI1_BASE = 0x40013000U;
constexpr kvr_addr SPI2_BASE = 0x40003800U;
constexpr kvr_addr SPI3_BASE = 0x40003C00U;

namespace spi {
constexpr kvr_addr CR1 = 0x00U, CR2 = 0x04U, SR = 0x08U, DR = 0x0CU, CRCPR = 0x10U;

constexpr kvr_int32u CR1_CPHA = 1U << 0;
constexpr kvr_int32u CR1_CPOL = 1U << 1;
constexpr kvr_int32u CR1_MSTR = 1U << 2;
constexpr kvr_int32u CR1_BR_SHIFT = 3U; /* clock = bus clock / 2^(BR + 1) */
constexpr kvr_int32u CR1_BR = 7U << 3;
constexpr kvr_int32u CR1_SPE = 1U << 6;
constexpr kvr_int32u CR1_LSBFIRST = 1U << 7;
constexpr kvr_int32u CR1_SSI = 1U << 8;
constexpr kvr_int32u CR1_SSM = 1U << 9;
constexpr kvr_int32u CR1_RXONLY = 1U << 10;
constexpr kvr_int32u CR1_DFF = 1U << 11; /* older design: 16-bit frames; newer: CRCL */
constexpr kvr_int32u CR1_CRCEN = 1U << 13;
constexpr kvr_int32u CR1_BIDIMODE = 1U << 15;

constexpr kvr_int32u CR2_SSOE = 1U << 2;
constexpr kvr_int32u CR2_FRF = 1U << 4;
constexpr kvr_int32u CR2_DS_SHIFT = 8U; /* newer design: frame bits - 1 */
constexpr kvr_int32u CR2_DS = 0xFU << 8;
constexpr kvr_int32u CR2_FRXTH = 1U << 12; /* RXNE at one byte in the FIFO */
constexpr kvr_int32u CR2_RESET_FIFO = 7U << 8; /* newer design: 8-bit frames after reset */

constexpr kvr_int32u SR_RXNE = 1U << 0;
constexpr kvr_int32u SR_TXE = 1U << 1;
constexpr kvr_int32u SR_MODF = 1U << 5;
constexpr kvr_int32u SR_OVR = 1U << 6;
constexpr kvr_int32u SR_BSY = 1U << 7;
} /* namespace spi */

} /* namespace stm32 */

#endif /* KVR_STM32_SPI_REGS_H */
