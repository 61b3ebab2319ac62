/* The STM32 LL calls of the clock set-up: flash wait states, regulator, oscillators, main
 * PLL, bus prescalers, system clock switch, peripheral bus clocks and resets, the clock
 * reset of LL_RCC_DeInit, and the frequencies computed back from the RCC registers.
 * Dividers, multipliers and prescaler codes are passed as the numbers they stand for
 * (LL_RCC_PLLM_DIV_8 is 8, LL_RCC_PLL_MUL_9 is 9); prescaler and source codes are the
 * register field values, the same on every family unless noted. */
#ifndef KVR_STM32_LL_RCC_H
#define KVR_STM32_LL_RCC_H

#include <stdint.h>

typedef struct
{
  uint32_t SYSCLK_Frequency; /* Hz */
  uint32_t HCLK_Frequency;
  uint32_t PCLK1_Frequency;
  uint32_t PCLK2_Frequency;  /* 0 on the families with a single APB bus (F0, G0) */
} LL_RCC_ClocksTypeDef;

/* The current system, AHB and APB clock frequencies from the clock tree settings. */
void LL_RCC_GetSystemClocksFreq(LL_RCC_ClocksTypeDef *clocks);

/* The set-up calls below depend on the family the build is for. */
#if defined(KVR_STM32_FAMILY)
#include "stm32_family.h"
#include "stm32_rcc_regs.h"

/* The RCC of the family the build is for. */
inline constexpr const stm32::tRccLayout &kStm32Rcc = (KVR_STM32_FAMILY == KVR_STM32_F0)   ? stm32::RCC_F0
                                               : (KVR_STM32_FAMILY == KVR_STM32_F1) ? stm32::RCC_F1
                                               : (KVR_STM32_FAMILY == KVR_STM32_F3) ? stm32::RCC_F3
                                               : (KVR_STM32_FAMILY == KVR_STM32_G0) ? stm32::RCC_G0
                                               : (KVR_STM32_FAMILY == KVR_STM32_L4) ? stm32::RCC_L4
                                                                                    : stm32::RCC_F2F4F7;

/* The frequency of the board's HSE crystal or external clock in Hz. The default is 8 MHz;
 * a board with another one defines this function. */
uint32_t Stm32HseValueHz(void);

/* ---- flash wait states, core clock variable ---- */
void LL_FLASH_SetLatency(uint32_t latency);
uint32_t LL_FLASH_GetLatency(void);
#define LL_FLASH_LATENCY_0 (0U)
#define LL_FLASH_LATENCY_1 (1U)
#define LL_FLASH_LATENCY_2 (2U)
#define LL_FLASH_LATENCY_3 (3U)
#define LL_FLASH_LATENCY_4 (4U)
#define LL_FLASH_LATENCY_5 (5U)
#define LL_FLASH_LATENCY_6 (6U)
#define LL_FLASH_LATENCY_7 (7U)

extern uint32_t SystemCoreClock; /* Hz */
void LL_SetSystemCoreClock(uint32_t hclk_frequency);

/* ---- regulator (F4, F7, L4) ---- */
#define LL_PWR_REGU_VOLTAGE_SCALE1 (1U) /* F4 scale 1, F7 scale 1, L4 range 1 */
#define LL_PWR_REGU_VOLTAGE_SCALE2 (2U)
void LL_PWR_SetRegulVoltageScaling(uint32_t scale);
uint32_t LL_PWR_IsActiveFlag_VOS(void); /* F4/F7: VOSRDY (1 = ready); L4: VOSF (1 = still changing) */
void LL_PWR_EnableOverDriveMode(void);  /* F7 */
uint32_t LL_PWR_IsActiveFlag_OD(void);
void LL_PWR_EnableOverDriveSwitching(void);
uint32_t LL_PWR_IsActiveFlag_ODSW(void);

/* ---- oscillators ---- */
void LL_RCC_HSE_Enable(void);
void LL_RCC_HSE_Disable(void);
void LL_RCC_HSE_EnableBypass(void); /* only while HSE is off */
uint32_t LL_RCC_HSE_IsReady(void);
void LL_RCC_HSI_Enable(void);
uint32_t LL_RCC_HSI_IsReady(void);
void LL_RCC_HSI_SetCalibTrimming(uint32_t value);

/* ---- main PLL (configure only while it is off) ---- */
#define LL_RCC_PLLSOURCE_HSI (0U)
#define LL_RCC_PLLSOURCE_HSE (1U)
#define LL_RCC_PLLSOURCE_MSI (2U) /* L4 */
#if (KVR_STM32_FAMILY == KVR_STM32_F0)
/* source HSE or HSI, each through the pre-divider; multiplier 2 to 16, pre-divider 1 to 16 */
void LL_RCC_PLL_ConfigDomain_SYS(uint32_t source, uint32_t mul, uint32_t prediv);
#elif (KVR_STM32_FAMILY == KVR_STM32_F1) || (KVR_STM32_FAMILY == KVR_STM32_F3)
/* source HSE (F1: undivided; F3: through the pre-divider 1 to 16) or HSI/2; multiplier 2 to 16 */
void LL_RCC_PLL_ConfigDomain_SYS(uint32_t source, uint32_t mul, uint32_t prediv);
#define LL_RCC_USB_CLKSOURCE_PLL_DIV_1_5 (0U)
#define LL_RCC_USB_CLKSOURCE_PLL (1U)
void LL_RCC_SetUSBClockSource(uint32_t source);
#elif (KVR_STM32_FAMILY == KVR_STM32_F2) || (KVR_STM32_FAMILY == KVR_STM32_F4) || (KVR_STM32_FAMILY == KVR_STM32_F7)
/* M 2 to 63, N, P 2/4/6/8; Q (the 48 MHz domain) keeps its value */
void LL_RCC_PLL_ConfigDomain_SYS(uint32_t source, uint32_t m, uint32_t n, uint32_t p);
/* M, N as for the system domain; Q 2 to 15 */
void LL_RCC_PLL_ConfigDomain_48M(uint32_t source, uint32_t m, uint32_t n, uint32_t q);
#else /* G0, L4 */
/* M 1 to 8, N, R (G0 2 to 8, L4 2/4/6/8) */
void LL_RCC_PLL_ConfigDomain_SYS(uint32_t source, uint32_t m, uint32_t n, uint32_t r);
void LL_RCC_PLL_EnableDomain_SYS(void);
#endif
void LL_RCC_PLL_Enable(void);
void LL_RCC_PLL_Disable(void);
uint32_t LL_RCC_PLL_IsReady(void);

/* ---- prescalers and system clock ---- */
#define LL_RCC_SYSCLK_DIV_1 (0U) /* HPRE codes: 0 /1, 8 /2, 9 /4, 10 /8, 11 /16 ... */
#define LL_RCC_SYSCLK_DIV_2 (8U)
#define LL_RCC_APB1_DIV_1 (0U) /* PPRE codes: 0 /1, 4 /2, 5 /4, 6 /8, 7 /16 */
#define LL_RCC_APB1_DIV_2 (4U)
#define LL_RCC_APB1_DIV_4 (5U)
#define LL_RCC_APB1_DIV_8 (6U)
#define LL_RCC_APB1_DIV_16 (7U)
#define LL_RCC_APB2_DIV_1 (0U)
#define LL_RCC_APB2_DIV_2 (4U)
#define LL_RCC_APB2_DIV_4 (5U)
void LL_RCC_SetAHBPrescaler(uint32_t code);
void LL_RCC_SetAPB1Prescaler(uint32_t code); /* F0, G0: the one APB bus */
#if (KVR_STM32_FAMILY != KVR_STM32_F0) && (KVR_STM32_FAMILY != KVR_STM32_G0)
void LL_RCC_SetAPB2Prescaler(uint32_t code);
#endif

/* System clock sources and their switch status, as SW and SWS encode them. */
#if (KVR_STM32_FAMILY == KVR_STM32_L4)
#define LL_RCC_SYS_CLKSOURCE_MSI (0U)
#define LL_RCC_SYS_CLKSOURCE_HSI (1U)
#define LL_RCC_SYS_CLKSOURCE_HSE (2U)
#define LL_RCC_SYS_CLKSOURCE_PLL (3U)
#else
#define LL_RCC_SYS_CLKSOURCE_HSI (0U)
#define LL_RCC_SYS_CLKSOURCE_HSE (1U)
#define LL_RCC_SYS_CLKSOURCE_PLL (2U)
#endif
#define LL_RCC_SYS_CLKSOURCE_STATUS_HSI LL_RCC_SYS_CLKSOURCE_HSI
#define LL_RCC_SYS_CLKSOURCE_STATUS_HSE LL_RCC_SYS_CLKSOURCE_HSE
#define LL_RCC_SYS_CLKSOURCE_STATUS_PLL LL_RCC_SYS_CLKSOURCE_PLL
void LL_RCC_SetSysClkSource(uint32_t source);
uint32_t LL_RCC_GetSysClkSource(void); /* the switch status (SWS) */

/* Back to the reset clock tree: HSI on and selected, HSE, PLL and clock security off, the
 * prescalers, PLL configuration and clock interrupts as after reset, reset flags cleared.
 * The flash wait states stay. */
void LL_RCC_DeInit(void);

/* ---- peripheral bus clocks and resets (masks: the enable bits of stm32_rcc_regs.h) ---- */
#define KVR_LL_BUS(name)                          \
  void LL_##name##_EnableClock(uint32_t periphs);  \
  void LL_##name##_DisableClock(uint32_t periphs); \
  uint32_t LL_##name##_IsEnabledClock(uint32_t periphs); \
  void LL_##name##_ForceReset(uint32_t periphs);   \
  void LL_##name##_ReleaseReset(uint32_t periphs);
KVR_LL_BUS(AHB1_GRP1) /* F0, F1, F3, G0: AHBENR */
KVR_LL_BUS(APB1_GRP1) /* G0: APBENR1; L4: APB1ENR1 */
#if (KVR_STM32_FAMILY == KVR_STM32_F0) || (KVR_STM32_FAMILY == KVR_STM32_G0) || (KVR_STM32_FAMILY == KVR_STM32_L4)
KVR_LL_BUS(APB1_GRP2) /* F0: APB2ENR; G0: APBENR2; L4: APB1ENR2 */
#endif
#if (KVR_STM32_FAMILY != KVR_STM32_F0) && (KVR_STM32_FAMILY != KVR_STM32_G0)
KVR_LL_BUS(APB2_GRP1)
#endif
#if (KVR_STM32_FAMILY == KVR_STM32_F2) || (KVR_STM32_FAMILY == KVR_STM32_F4) || \
    (KVR_STM32_FAMILY == KVR_STM32_F7) || (KVR_STM32_FAMILY == KVR_STM32_L4)
KVR_LL_BUS(AHB2_GRP1)
KVR_LL_BUS(AHB3_GRP1)
#endif
#if (KVR_STM32_FAMILY == KVR_STM32_G0)
KVR_LL_BUS(IOP_GRP1)
#endif
#undef KVR_LL_BUS

#endif /* KVR_STM32_FAMILY */

#endif /* KVR_STM32_LL_RCC_H */
