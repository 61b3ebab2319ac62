/* The STM32 LL RCC calls: the clock frequencies the transports compute their dividers from,
 * and the oscillator, PLL, prescaler and clock switch calls of the boards' clock set-up. The
 * codes are the field values of the family's RCC registers, unshifted; the implementation
 * places them. Every wait for a ready flag is the caller's. */
#ifndef KVR_STM32_LL_RCC_H
#define KVR_STM32_LL_RCC_H

#include <stdint.h>

typedef struct
{
  uint32_t SYSCLK_Frequency; /* Hz */
  uint32_t HCLK_Frequency;
  uint32_t PCLK1_Frequency;
  uint32_t PCLK2_Frequency;  /* 0 on the families with a single APB bus */
} LL_RCC_ClocksTypeDef;

/* The current system, AHB and APB clock frequencies from the clock tree settings. */
void LL_RCC_GetSystemClocksFreq(LL_RCC_ClocksTypeDef *clocks);

/* The clock set-up calls, for code built for one family. */
#if defined(KVR_STM32_FAMILY)
#include "stm32_family.h"

/* ---- oscillators ---- */
void LL_RCC_HSE_Enable(void);
void LL_RCC_HSE_EnableBypass(void); /* before LL_RCC_HSE_Enable: an external clock, no crystal */
uint32_t LL_RCC_HSE_IsReady(void);
void LL_RCC_HSI_Enable(void);
uint32_t LL_RCC_HSI_IsReady(void);
void LL_RCC_HSI_SetCalibTrimming(uint32_t Value);

/* ---- main PLL (configured while it is off) ---- */
#if (KVR_STM32_FAMILY == KVR_STM32_F2) || (KVR_STM32_FAMILY == KVR_STM32_F4) || (KVR_STM32_FAMILY == KVR_STM32_F7)
#define LL_RCC_PLLSOURCE_HSI (0U)
#define LL_RCC_PLLSOURCE_HSE (1U)
/* M and N are the divider and multiplier themselves; P is coded as P/2 - 1, Q as itself. */
#define LL_RCC_PLLP_DIV_2 (0U)
/* Source, M, N and P; Q keeps its value. */
void LL_RCC_PLL_ConfigDomain_SYS(uint32_t Source, uint32_t PLLM, uint32_t PLLN, uint32_t PLLP);
/* Source, M, N and Q of the 48 MHz domain; P keeps its value. */
void LL_RCC_PLL_ConfigDomain_48M(uint32_t Source, uint32_t PLLM, uint32_t PLLN, uint32_t PLLQ);
#elif (KVR_STM32_FAMILY == KVR_STM32_G0) || (KVR_STM32_FAMILY == KVR_STM32_L4)
#define LL_RCC_PLLSOURCE_HSI (2U) /* PLLSRC = 10: HSI16 */
#define LL_RCC_PLLSOURCE_HSE (3U)
/* M and R are coded as the divider minus 1 (L4 R: divider / 2 - 1), N as itself. */
#define LL_RCC_PLLM_DIV_1 (0U)
#define LL_RCC_PLLM_DIV_4 (3U)
#if (KVR_STM32_FAMILY == KVR_STM32_G0)
#define LL_RCC_PLLR_DIV_4 (3U)
#else
#define LL_RCC_PLLR_DIV_2 (0U)
#endif
void LL_RCC_PLL_ConfigDomain_SYS(uint32_t Source, uint32_t PLLM, uint32_t PLLN, uint32_t PLLR);
/* The PLL's system clock output (R) on. */
void LL_RCC_PLL_EnableDomain_SYS(void);
#elif (KVR_STM32_FAMILY == KVR_STM32_F0)
#define LL_RCC_PLLSOURCE_HSE (2U) /* PLLSRC = 10: HSE through PREDIV */
#define LL_RCC_PLL_MUL_6  (4U)    /* PLLMUL field: multiplier - 2 */
#define LL_RCC_PLL_MUL_12 (10U)
#define LL_RCC_PREDIV_DIV_1 (0U)  /* PREDIV field: divider - 1 */
#define LL_RCC_PREDIV_DIV_2 (1U)
void LL_RCC_PLL_ConfigDomain_SYS(uint32_t Source, uint32_t PLLMul, uint32_t PLLDiv);
#else /* F1, F3 */
#define LL_RCC_PLLSOURCE_HSE_DIV_1 (1U) /* PLLSRC = 1, PLLXTPRE = 0 */
#define LL_RCC_PLL_MUL_9 (7U)           /* PLLMUL field: multiplier - 2 */
void LL_RCC_PLL_ConfigDomain_SYS(uint32_t Source, uint32_t PLLMul);
#endif
void LL_RCC_PLL_Enable(void);
uint32_t LL_RCC_PLL_IsReady(void);

/* ---- bus prescalers (HPRE and PPRE field codes) ---- */
#define LL_RCC_SYSCLK_DIV_1 (0U)
#define LL_RCC_APB1_DIV_1   (0U)
#define LL_RCC_APB1_DIV_2   (4U)
#define LL_RCC_APB1_DIV_4   (5U)
#define LL_RCC_APB2_DIV_1   (0U)
#define LL_RCC_APB2_DIV_2   (4U)
void LL_RCC_SetAHBPrescaler(uint32_t Prescaler);
void LL_RCC_SetAPB1Prescaler(uint32_t Prescaler);
#if (KVR_STM32_FAMILY != KVR_STM32_F0) && (KVR_STM32_FAMILY != KVR_STM32_G0)
void LL_RCC_SetAPB2Prescaler(uint32_t Prescaler);
#endif

/* ---- system clock switch (SW and SWS field codes) ---- */
#if (KVR_STM32_FAMILY == KVR_STM32_L4)
#define LL_RCC_SYS_CLKSOURCE_PLL        (3U)
#define LL_RCC_SYS_CLKSOURCE_STATUS_PLL (3U)
#else
#define LL_RCC_SYS_CLKSOURCE_PLL        (2U)
#define LL_RCC_SYS_CLKSOURCE_STATUS_PLL (2U)
#endif
void LL_RCC_SetSysClkSource(uint32_t Source);
uint32_t LL_RCC_GetSysClkSource(void);

/* Back to the reset clock tree: HSI on and selected, PLL and HSE off, prescalers /1. */
void LL_RCC_DeInit(void);

#endif /* KVR_STM32_FAMILY */

#endif /* KVR_STM32_LL_RCC_H */
