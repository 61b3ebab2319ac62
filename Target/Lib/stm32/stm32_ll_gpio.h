/* The STM32 LL GPIO calls the boards make: pin set-up from an init record, a port back to its
 * reset state, and single-pin output and input. Pins are bit masks (bit n = pin n) on every
 * family; the mode, speed, type and pull codes are the field values of the family's port
 * registers (F1: its own code list, since its ports have CRL/CRH fields instead). */
#ifndef KVR_STM32_LL_GPIO_H
#define KVR_STM32_LL_GPIO_H

#include <stdint.h>

#include "stm32_hal_def.h"
#include "stm32_family.h"
#include "stm32_ll_usart.h" /* ErrorStatus */

#ifndef KVR_STM32_FAMILY
#error "KVR_STM32_FAMILY is not set (the port's family.h sets it)"
#endif

/* Port register blocks by base address (port A; the others follow at 0x400 steps). */
#if (KVR_STM32_FAMILY == KVR_STM32_F1)
#define GPIOA_BASE (0x40010800U)
#elif (KVR_STM32_FAMILY == KVR_STM32_F2) || (KVR_STM32_FAMILY == KVR_STM32_F4) || (KVR_STM32_FAMILY == KVR_STM32_F7)
#define GPIOA_BASE (0x40020000U)
#elif (KVR_STM32_FAMILY == KVR_STM32_G0)
#define GPIOA_BASE (0x50000000U)
#else /* F0, F3, L4 */
#define GPIOA_BASE (0x48000000U)
#endif
#define GPIOB_BASE (GPIOA_BASE + 0x0400U)
#define GPIOC_BASE (GPIOA_BASE + 0x0800U)
#define GPIOD_BASE (GPIOA_BASE + 0x0C00U)
#define GPIOE_BASE (GPIOA_BASE + 0x1000U)
#define GPIOF_BASE (GPIOA_BASE + 0x1400U)

/* The register block of one port; only the implementation looks inside. */
typedef struct GPIO_TypeDef GPIO_TypeDef;

#define LL_GPIO_PIN_0  (1U << 0)
#define LL_GPIO_PIN_1  (1U << 1)
#define LL_GPIO_PIN_2  (1U << 2)
#define LL_GPIO_PIN_3  (1U << 3)
#define LL_GPIO_PIN_4  (1U << 4)
#define LL_GPIO_PIN_5  (1U << 5)
#define LL_GPIO_PIN_6  (1U << 6)
#define LL_GPIO_PIN_7  (1U << 7)
#define LL_GPIO_PIN_8  (1U << 8)
#define LL_GPIO_PIN_9  (1U << 9)
#define LL_GPIO_PIN_10 (1U << 10)
#define LL_GPIO_PIN_11 (1U << 11)
#define LL_GPIO_PIN_12 (1U << 12)
#define LL_GPIO_PIN_13 (1U << 13)
#define LL_GPIO_PIN_14 (1U << 14)
#define LL_GPIO_PIN_15 (1U << 15)

#if (KVR_STM32_FAMILY == KVR_STM32_F1)
/* F1 pin functions. */
#define LL_GPIO_MODE_ANALOG    (0U)
#define LL_GPIO_MODE_FLOATING  (1U)
#define LL_GPIO_MODE_INPUT     (2U) /* input with pull-up or pull-down (Pull) */
#define LL_GPIO_MODE_OUTPUT    (3U)
#define LL_GPIO_MODE_ALTERNATE (4U)
/* F1 output speeds (MODE field codes). */
#define LL_GPIO_SPEED_FREQ_MEDIUM (1U) /* 10 MHz */
#define LL_GPIO_SPEED_FREQ_LOW    (2U) /* 2 MHz */
#define LL_GPIO_SPEED_FREQ_HIGH   (3U) /* 50 MHz */
#define LL_GPIO_PULL_DOWN (0U)
#define LL_GPIO_PULL_UP   (1U)
#define LL_GPIO_PULL_NO   (0U) /* no pull exists outside LL_GPIO_MODE_INPUT */
#else
#define LL_GPIO_MODE_INPUT     (0U)
#define LL_GPIO_MODE_OUTPUT    (1U)
#define LL_GPIO_MODE_ALTERNATE (2U)
#define LL_GPIO_MODE_ANALOG    (3U)
#define LL_GPIO_SPEED_FREQ_LOW       (0U)
#define LL_GPIO_SPEED_FREQ_MEDIUM    (1U)
#define LL_GPIO_SPEED_FREQ_HIGH      (2U)
#define LL_GPIO_SPEED_FREQ_VERY_HIGH (3U)
#define LL_GPIO_PULL_NO   (0U)
#define LL_GPIO_PULL_UP   (1U)
#define LL_GPIO_PULL_DOWN (2U)
#endif
#define LL_GPIO_OUTPUT_PUSHPULL  (0U)
#define LL_GPIO_OUTPUT_OPENDRAIN (1U)
/* Alternate functions 0 to 15 (not on F1). */
#define LL_GPIO_AF_0  (0U)
#define LL_GPIO_AF_1  (1U)
#define LL_GPIO_AF_4  (4U)
#define LL_GPIO_AF_5  (5U)
#define LL_GPIO_AF_6  (6U)
#define LL_GPIO_AF_7  (7U)
#define LL_GPIO_AF_8  (8U)
#define LL_GPIO_AF_9  (9U)
#define LL_GPIO_AF_10 (10U)
#define LL_GPIO_AF_12 (12U)
#define LL_GPIO_AF_14 (14U)

typedef struct
{
  uint32_t Pin;        /* one or more LL_GPIO_PIN_x */
  uint32_t Mode;       /* LL_GPIO_MODE_x */
  uint32_t Speed;      /* LL_GPIO_SPEED_FREQ_x (outputs and alternate functions) */
  uint32_t OutputType; /* LL_GPIO_OUTPUT_x */
  uint32_t Pull;       /* LL_GPIO_PULL_x */
  uint32_t Alternate;  /* LL_GPIO_AF_x (not on F1) */
} LL_GPIO_InitTypeDef;

/* Configures every pin of the record's mask; the port's clock must be on. */
ErrorStatus LL_GPIO_Init(GPIO_TypeDef *GPIOx, const LL_GPIO_InitTypeDef *init);
/* Resets the whole port through the clock controller's reset bit. */
ErrorStatus LL_GPIO_DeInit(GPIO_TypeDef *GPIOx);
void LL_GPIO_SetOutputPin(GPIO_TypeDef *GPIOx, uint32_t PinMask);
void LL_GPIO_ResetOutputPin(GPIO_TypeDef *GPIOx, uint32_t PinMask);
/* 1 when every pin of the mask reads high. */
uint32_t LL_GPIO_IsInputPinSet(GPIO_TypeDef *GPIOx, uint32_t PinMask);
#if (KVR_STM32_FAMILY == KVR_STM32_F1)
/* F1 AFIO: CAN1 receive and transmit on PB8 and PB9 (CAN_REMAP = 10). */
void LL_GPIO_AF_RemapPartial2_CAN1(void);
#endif

#endif /* KVR_STM32_LL_GPIO_H */
