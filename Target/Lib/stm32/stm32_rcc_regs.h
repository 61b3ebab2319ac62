/* Registers of the STM32 reset and clock controller (RCC), named as the reference manuals
 * name them, for the eight families. Where the families differ (offsets, field positions,
 * source encodings, oscillator frequencies) the difference is data: tRccLayout, one constant
 * per family. The LL RCC code, the register model and the emulator read it from here. */
#ifndef KVR_STM32_RCC_REGS_H
#define KVR_STM32_RCC_REGS_H

#include "kvr_lib_types.h"

namespace stm32 {

/* Bits of RCC_CR that every family has at the same place. */
constexpr kvr_int32u RCC_CR_HSEON  = 1U << 16;
constexpr kvr_int32u RCC_CR_HSERDY = 1U << 17;
constexpr kvr_int32u RCC_CR_HSEBYP = 1U << 18;
constexpr kvr_int32u RCC_CR_CSSON  = 1U << 19;
constexpr kvr_int32u RCC_CR_PLLON  = 1U << 24;
constexpr kvr_int32u RCC_CR_PLLRDY = 1U << 25;
/* L4 only: the multi-speed oscillator the chip starts on. */
constexpr kvr_int32u RCC_CR_MSION     = 1U << 0;
constexpr kvr_int32u RCC_CR_MSIRDY    = 1U << 1;
constexpr kvr_int32u RCC_CR_MSIRGSEL  = 1U << 3;
constexpr kvr_int32u RCC_CR_MSIRANGE_SHIFT = 4U;

/* How the main PLL is configured. */
enum tRccPllKind : kvr_int8u
{
  RCC_PLL_CFGR_MUL,    /* F0, F1, F3: source and multiplier in CFGR, pre-divider in CFGR2 */
  RCC_PLL_PLLCFGR_MNP, /* F2, F4, F7: PLLCFGR with M, N, P (and Q) */
  RCC_PLL_PLLCFGR_MNR  /* G0, L4: PLLCFGR with M, N, R and output enables */
};

/* One family's RCC: offsets from RCC base, field positions and values. A field that the
 * family lacks has offset or shift RCC_NONE. */
constexpr kvr_int32u RCC_NONE = 0xFFFFFFFFU;

struct tRccLayout
{
  kvr_addr base;
  kvr_int32u hsi_hz;         /* internal RC oscillator */
  kvr_int32u hsion, hsirdy;  /* CR bits */
  kvr_addr icscr;            /* HSI trim register (G0, L4); RCC_NONE: trim in CR */
  kvr_int32u hsitrim_shift, hsitrim_mask; /* field in CR or ICSCR (mask unshifted) */
  kvr_int32u hsitrim_default;
  kvr_addr cfgr, pllcfgr, cfgr2, cir, csr; /* pllcfgr, cfgr2 RCC_NONE where absent */
  kvr_int32u sw_mask, sws_shift;          /* SW at bit 0 */
  kvr_int32u sw_hsi, sw_hse, sw_pll;      /* SW values (L4: MSI is 0) */
  kvr_int32u hpre_shift, ppre1_shift, ppre2_shift; /* ppre2 RCC_NONE: one APB bus */
  tRccPllKind pll;
  kvr_int32u cr_reset, cfgr_reset, pllcfgr_reset;
  kvr_int32u cfgr_usbpre;    /* F1, F3: USBPRE (1 = PLL/1, 0 = PLL/1.5); 0 elsewhere */
  kvr_int32u csr_rmvf;       /* reset flags removal bit of CSR */
  /* Bus reset and clock enable registers; unused slots RCC_NONE. */
  kvr_addr rstr[6];
  kvr_addr enr[6];
};

/* Indexes of rstr[] and enr[]: the buses as the LL names them. */
enum tRccBus : kvr_int8u
{
  RCC_BUS_AHB1 = 0, /* F0, F1, F3, G0: AHB */
  RCC_BUS_AHB2 = 1,
  RCC_BUS_AHB3 = 2,
  RCC_BUS_APB1_GRP1 = 3, /* APB1; G0: APBENR1; L4: APB1ENR1 */
  RCC_BUS_APB1_GRP2 = 4, /* F0: APB2ENR; G0: APBENR2; L4: APB1ENR2 */
  RCC_BUS_APB2_GRP1 = 5, /* APB2 (F1, F2, F3, F4, F7, L4) */
  RCC_BUS_IOP = 2        /* G0: the IO port bus takes the AHB3 slot */
};

/* ---- F0, F1, F3: RCC at 0x40021000, PLL in CFGR ---- */
constexpr kvr_int32u RCC_CFGR_PLLSRC_SHIFT_F0 = 15U;  /* F0: bits 16:15 (F051 bit 16 only) */
constexpr kvr_int32u RCC_CFGR_PLLSRC_F1F3 = 1U << 16; /* 1 = HSE (F3: HSE / PREDIV) */
constexpr kvr_int32u RCC_CFGR_PLLXTPRE = 1U << 17;    /* F1: HSE divided by 2 */
constexpr kvr_int32u RCC_CFGR_PLLMUL_SHIFT = 18U;     /* multiplier - 2, 4 bits */
constexpr kvr_int32u RCC_CFGR2_PREDIV_MASK = 0xFU;    /* divider - 1 */
/* F0 PLLSRC values (bits 16:15). */
constexpr kvr_int32u RCC_PLLSRC_F0_HSI_DIV2 = 0U;
constexpr kvr_int32u RCC_PLLSRC_F0_HSI_PREDIV = 1U;
constexpr kvr_int32u RCC_PLLSRC_F0_HSE_PREDIV = 2U;
constexpr kvr_int32u RCC_PLLSRC_F0_HSI48_PREDIV = 3U;

/* ---- F2, F4, F7: PLLCFGR ---- */
constexpr kvr_int32u RCC_PLLCFGR_PLLM_MASK = 0x3FU;
constexpr kvr_int32u RCC_PLLCFGR_PLLN_SHIFT = 6U;
constexpr kvr_int32u RCC_PLLCFGR_PLLN_MASK = 0x1FFU;
constexpr kvr_int32u RCC_PLLCFGR_PLLP_SHIFT = 16U; /* P / 2 - 1 */
constexpr kvr_int32u RCC_PLLCFGR_PLLSRC = 1U << 22; /* 1 = HSE */
constexpr kvr_int32u RCC_PLLCFGR_PLLQ_SHIFT = 24U;
constexpr kvr_int32u RCC_PLLCFGR_PLLQ_MASK = 0xFU;

/* ---- G0, L4: PLLCFGR ---- */
constexpr kvr_int32u RCC_PLLCFGR_PLLSRC_MASK = 0x3U; /* G0: 2 HSI16, 3 HSE; L4: 1 MSI, 2 HSI16, 3 HSE */
constexpr kvr_int32u RCC_PLLCFGR_PLLSRC_MSI = 1U;
constexpr kvr_int32u RCC_PLLCFGR_PLLSRC_HSI = 2U;
constexpr kvr_int32u RCC_PLLCFGR_PLLSRC_HSE = 3U;
constexpr kvr_int32u RCC_PLLCFGR_PLLM_SHIFT_MNR = 4U; /* M - 1, 3 bits */
constexpr kvr_int32u RCC_PLLCFGR_PLLN_SHIFT_MNR = 8U; /* N, 7 bits */
constexpr kvr_int32u RCC_PLLCFGR_PLLN_MASK_MNR = 0x7FU;
constexpr kvr_int32u RCC_PLLCFGR_PLLR_SHIFT_G0 = 29U; /* R - 1, 3 bits */
constexpr kvr_int32u RCC_PLLCFGR_PLLREN_G0 = 1U << 28;
constexpr kvr_int32u RCC_PLLCFGR_PLLR_SHIFT_L4 = 25U; /* R / 2 - 1, 2 bits */
constexpr kvr_int32u RCC_PLLCFGR_PLLREN_L4 = 1U << 24;

/* The L4 multi-speed oscillator ranges (CR MSIRANGE), in Hz. */
constexpr kvr_int32u RCC_MSI_RANGE_HZ[12] = {100000U,  200000U,  400000U,  800000U,  1000000U,  2000000U,
                                             4000000U, 8000000U, 16000000U, 24000000U, 32000000U, 48000000U};

constexpr tRccLayout RCC_F0 = {
    0x40021000U, 8000000U, 1U << 0, 1U << 1, RCC_NONE, 3U, 0x1FU, 16U,
    0x04U, RCC_NONE, 0x2CU, 0x08U, 0x24U, 0x3U, 2U, 0U, 1U, 2U, 4U, 8U, RCC_NONE,
    RCC_PLL_CFGR_MUL, 0x00000083U, 0U, 0U, 0U, 1U << 24,
    {0x28U, RCC_NONE, RCC_NONE, 0x10U, 0x0CU, RCC_NONE},
    {0x14U, RCC_NONE, RCC_NONE, 0x1CU, 0x18U, RCC_NONE}};
constexpr tRccLayout RCC_F1 = {
    0x40021000U, 8000000U, 1U << 0, 1U << 1, RCC_NONE, 3U, 0x1FU, 16U,
    0x04U, RCC_NONE, RCC_NONE, 0x08U, 0x24U, 0x3U, 2U, 0U, 1U, 2U, 4U, 8U, 11U,
    RCC_PLL_CFGR_MUL, 0x00000083U, 0U, 0U, 1U << 22, 1U << 24,
    {RCC_NONE, RCC_NONE, RCC_NONE, 0x10U, RCC_NONE, 0x0CU},
    {0x14U, RCC_NONE, RCC_NONE, 0x1CU, RCC_NONE, 0x18U}};
constexpr tRccLayout RCC_F3 = {
    0x40021000U, 8000000U, 1U << 0, 1U << 1, RCC_NONE, 3U, 0x1FU, 16U,
    0x04U, RCC_NONE, 0x2CU, 0x08U, 0x24U, 0x3U, 2U, 0U, 1U, 2U, 4U, 8U, 11U,
    RCC_PLL_CFGR_MUL, 0x00000083U, 0U, 0U, 1U << 22, 1U << 24,
    {0x28U, RCC_NONE, RCC_NONE, 0x10U, RCC_NONE, 0x0CU},
    {0x14U, RCC_NONE, RCC_NONE, 0x1CU, RCC_NONE, 0x18U}};
constexpr tRccLayout RCC_F2F4F7 = {
    0x40023800U, 16000000U, 1U << 0, 1U << 1, RCC_NONE, 3U, 0x1FU, 16U,
    0x08U, 0x04U, RCC_NONE, 0x0CU, 0x74U, 0x3U, 2U, 0U, 1U, 2U, 4U, 10U, 13U,
    RCC_PLL_PLLCFGR_MNP, 0x00000083U, 0U, 0x24003010U, 0U, 1U << 24,
    {0x10U, 0x14U, 0x18U, 0x20U, RCC_NONE, 0x24U},
    {0x30U, 0x34U, 0x38U, 0x40U, RCC_NONE, 0x44U}};
constexpr tRccLayout RCC_G0 = {
    0x40021000U, 16000000U, 1U << 8, 1U << 10, 0x04U, 8U, 0x7FU, 64U,
    0x08U, 0x0CU, RCC_NONE, 0x18U, 0x60U, 0x7U, 3U, 0U, 1U, 2U, 8U, 12U, RCC_NONE,
    RCC_PLL_PLLCFGR_MNR, 0x00000500U, 0U, 0x00001000U, 0U, 1U << 23,
    {0x28U, RCC_NONE, 0x24U, 0x2CU, 0x30U, RCC_NONE},
    {0x38U, RCC_NONE, 0x34U, 0x3CU, 0x40U, RCC_NONE}};
constexpr tRccLayout RCC_L4 = {
    0x40021000U, 16000000U, 1U << 8, 1U << 10, 0x04U, 24U, 0x1FU, 16U,
    0x08U, 0x0CU, RCC_NONE, 0x18U, 0x94U, 0x3U, 2U, 1U, 2U, 3U, 4U, 8U, 11U,
    RCC_PLL_PLLCFGR_MNR, 0x00000063U, 0U, 0x00001000U, 0U, 1U << 23,
    {0x28U, 0x2CU, 0x30U, 0x38U, 0x3CU, 0x40U},
    {0x48U, 0x4CU, 0x50U, 0x58U, 0x5CU, 0x60U}};

/* Peripheral clock bits the boards use (enable and reset registers share the positions). */
namespace rcc_f0 {
constexpr kvr_int32u AHBENR_FLITFEN = 1U << 4, AHBENR_GPIOAEN = 1U << 17, AHBENR_GPIOBEN = 1U << 18,
                     AHBENR_GPIOCEN = 1U << 19, AHBENR_GPIODEN = 1U << 20, AHBENR_GPIOFEN = 1U << 22;
constexpr kvr_int32u APB1ENR_USART2EN = 1U << 17, APB1ENR_CANEN = 1U << 25, APB1ENR_PWREN = 1U << 28;
constexpr kvr_int32u APB2ENR_SYSCFGEN = 1U << 0;
} /* namespace rcc_f0 */
namespace rcc_f1 {
constexpr kvr_int32u APB2ENR_AFIOEN = 1U << 0, APB2ENR_IOPAEN = 1U << 2, APB2ENR_IOPBEN = 1U << 3,
                     APB2ENR_IOPCEN = 1U << 4, APB2ENR_IOPDEN = 1U << 5, APB2ENR_IOPEEN = 1U << 6;
constexpr kvr_int32u APB1ENR_SPI2EN = 1U << 14, APB1ENR_USART2EN = 1U << 17, APB1ENR_USBEN = 1U << 23,
                     APB1ENR_CAN1EN = 1U << 25, APB1ENR_PWREN = 1U << 28;
} /* namespace rcc_f1 */
namespace rcc_f3 {
constexpr kvr_int32u AHBENR_GPIOAEN = 1U << 17, AHBENR_GPIOBEN = 1U << 18, AHBENR_GPIOCEN = 1U << 19,
                     AHBENR_GPIODEN = 1U << 20, AHBENR_GPIOEEN = 1U << 21, AHBENR_GPIOFEN = 1U << 22;
constexpr kvr_int32u APB2ENR_SYSCFGEN = 1U << 0;
constexpr kvr_int32u APB1ENR_USART2EN = 1U << 17, APB1ENR_USBEN = 1U << 23, APB1ENR_CANEN = 1U << 25,
                     APB1ENR_PWREN = 1U << 28;
} /* namespace rcc_f3 */
namespace rcc_f2f4f7 {
/* AHB1ENR: GPIOx at bit x (A = 0 ... I = 8). */
constexpr kvr_int32u AHB1ENR_GPIOEN(kvr_int32u port) { return 1U << port; }
constexpr kvr_int32u AHB2ENR_OTGFSEN = 1U << 7;
constexpr kvr_int32u APB1ENR_SPI2EN = 1U << 14, APB1ENR_SPI3EN = 1U << 15, APB1ENR_USART2EN = 1U << 17,
                     APB1ENR_USART3EN = 1U << 18, APB1ENR_CAN1EN = 1U << 25, APB1ENR_CAN2EN = 1U << 26,
                     APB1ENR_PWREN = 1U << 28;
constexpr kvr_int32u APB2ENR_USART6EN = 1U << 5, APB2ENR_SDIOEN = 1U << 11, APB2ENR_SYSCFGEN = 1U << 14;
} /* namespace rcc_f2f4f7 */
namespace rcc_g0 {
constexpr kvr_int32u IOPENR_GPIOAEN = 1U << 0, IOPENR_GPIOBEN = 1U << 1, IOPENR_GPIOCEN = 1U << 2;
constexpr kvr_int32u AHBENR_FLASHEN = 1U << 8;
constexpr kvr_int32u APBENR1_USART2EN = 1U << 17, APBENR1_PWREN = 1U << 28;
constexpr kvr_int32u APBENR2_SYSCFGEN = 1U << 0;
} /* namespace rcc_g0 */
namespace rcc_l4 {
constexpr kvr_int32u AHB1ENR_FLASHEN = 1U << 8;
constexpr kvr_int32u AHB2ENR_GPIOAEN = 1U << 0, AHB2ENR_GPIOBEN = 1U << 1, AHB2ENR_GPIOCEN = 1U << 2;
constexpr kvr_int32u APB1ENR1_USART2EN = 1U << 17, APB1ENR1_CAN1EN = 1U << 25, APB1ENR1_PWREN = 1U << 28;
constexpr kvr_int32u APB2ENR_SYSCFGEN = 1U << 0;
} /* namespace rcc_l4 */

} /* namespace stm32 */

#endif /* KVR_STM32_RCC_REGS_H */
