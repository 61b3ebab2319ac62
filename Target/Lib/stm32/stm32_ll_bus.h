/* The STM32 LL peripheral clock enables of the boards, by bus. Each constant is the
 * peripheral's bit in that bus's clock enable register (the reset register has the same
 * layout); the bus names follow each family's registers. */
#ifndef KVR_STM32_LL_BUS_H
#define KVR_STM32_LL_BUS_H

#include <stdint.h>

#include "stm32_family.h"

#ifndef KVR_STM32_FAMILY
#error "KVR_STM32_FAMILY is not set (the port's family.h sets it)"
#endif

#if (KVR_STM32_FAMILY == KVR_STM32_F0)
/* AHBENR, APB1ENR; APB2ENR is group 2 of APB1 (one APB bus). */
#define LL_AHB1_GRP1_PERIPH_GPIOA  (1U << 17)
#define LL_AHB1_GRP1_PERIPH_GPIOB  (1U << 18)
#define LL_AHB1_GRP1_PERIPH_GPIOC  (1U << 19)
#define LL_APB1_GRP1_PERIPH_USART2 (1U << 17)
#define LL_APB1_GRP1_PERIPH_CAN    (1U << 25)
#define LL_APB1_GRP2_PERIPH_SYSCFG (1U << 0)
#elif (KVR_STM32_FAMILY == KVR_STM32_G0)
/* IOPENR, AHBENR, APBENR1, APBENR2. */
#define LL_IOP_GRP1_PERIPH_GPIOA   (1U << 0)
#define LL_IOP_GRP1_PERIPH_GPIOC   (1U << 2)
#define LL_AHB1_GRP1_PERIPH_FLASH  (1U << 8)
#define LL_APB1_GRP1_PERIPH_USART2 (1U << 17)
#define LL_APB1_GRP2_PERIPH_SYSCFG (1U << 0)
#elif (KVR_STM32_FAMILY == KVR_STM32_F1)
/* APB2ENR (the GPIO ports and AFIO), APB1ENR. */
#define LL_APB2_GRP1_PERIPH_AFIO   (1U << 0)
#define LL_APB2_GRP1_PERIPH_GPIOA  (1U << 2)
#define LL_APB2_GRP1_PERIPH_GPIOB  (1U << 3)
#define LL_APB2_GRP1_PERIPH_GPIOC  (1U << 4)
#define LL_APB2_GRP1_PERIPH_GPIOD  (1U << 5)
#define LL_APB1_GRP1_PERIPH_SPI2   (1U << 14)
#define LL_APB1_GRP1_PERIPH_USART2 (1U << 17)
#define LL_APB1_GRP1_PERIPH_CAN1   (1U << 25)
#define LL_APB1_GRP1_PERIPH_PWR    (1U << 28)
#elif (KVR_STM32_FAMILY == KVR_STM32_L4)
/* AHB2ENR, APB1ENR1, APB2ENR. */
#define LL_AHB2_GRP1_PERIPH_GPIOA  (1U << 0)
#define LL_AHB2_GRP1_PERIPH_GPIOB  (1U << 1)
#define LL_AHB2_GRP1_PERIPH_GPIOC  (1U << 2)
#define LL_APB1_GRP1_PERIPH_USART2 (1U << 17)
#define LL_APB1_GRP1_PERIPH_CAN1   (1U << 25)
#define LL_APB1_GRP1_PERIPH_PWR    (1U << 28)
#define LL_APB2_GRP1_PERIPH_SYSCFG (1U << 0)
#else /* F2, F4, F7: AHB1ENR, APB1ENR, APB2ENR */
#define LL_AHB1_GRP1_PERIPH_GPIOA  (1U << 0)
#define LL_AHB1_GRP1_PERIPH_GPIOB  (1U << 1)
#define LL_AHB1_GRP1_PERIPH_GPIOC  (1U << 2)
#define LL_AHB1_GRP1_PERIPH_GPIOD  (1U << 3)
#define LL_AHB1_GRP1_PERIPH_GPIOF  (1U << 5)
#define LL_APB1_GRP1_PERIPH_SPI3   (1U << 15)
#define LL_APB1_GRP1_PERIPH_USART2 (1U << 17)
#define LL_APB1_GRP1_PERIPH_USART3 (1U << 18)
#define LL_APB1_GRP1_PERIPH_CAN1   (1U << 25)
#define LL_APB1_GRP1_PERIPH_CAN2   (1U << 26)
#define LL_APB1_GRP1_PERIPH_PWR    (1U << 28)
#define LL_APB2_GRP1_PERIPH_USART6 (1U << 5)
#define LL_APB2_GRP1_PERIPH_SDIO   (1U << 11)
#define LL_APB2_GRP1_PERIPH_SYSCFG (1U << 14)
#endif

/* Clock on (the enable register read back once, so the peripheral is clocked before the
 * next access) and clock off. */
void LL_AHB1_GRP1_EnableClock(uint32_t Periphs);
void LL_AHB1_GRP1_DisableClock(uint32_t Periphs);
void LL_AHB2_GRP1_EnableClock(uint32_t Periphs);
void LL_AHB2_GRP1_DisableClock(uint32_t Periphs);
void LL_APB1_GRP1_EnableClock(uint32_t Periphs);
void LL_APB1_GRP1_DisableClock(uint32_t Periphs);
void LL_APB1_GRP2_EnableClock(uint32_t Periphs);
void LL_APB1_GRP2_DisableClock(uint32_t Periphs);
void LL_APB2_GRP1_EnableClock(uint32_t Periphs);
void LL_APB2_GRP1_DisableClock(uint32_t Periphs);
void LL_IOP_GRP1_EnableClock(uint32_t Periphs);
void LL_IOP_GRP1_DisableClock(uint32_t Periphs);

#endif /* KVR_STM32_LL_BUS_H */
