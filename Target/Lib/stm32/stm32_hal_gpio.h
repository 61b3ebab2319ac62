/* The STM32 HAL GPIO calls the demo programs make: pin set-up from an init record and
 * single-pin output. One declaration set serves every family; F1 ports have their four-bit
 * CRL/CRH fields, the others MODER, OTYPER, OSPEEDR, PUPDR and AFR. */
#ifndef KVR_STM32_HAL_GPIO_H
#define KVR_STM32_HAL_GPIO_H

#include <stdint.h>

#include "stm32_family.h"
#include "stm32_hal_def.h"

#ifndef KVR_STM32_FAMILY
#error "KVR_STM32_FAMILY is not set"
#endif

/* Port register blocks: port A, the others at 0x400 steps. */
#if (KVR_STM32_FAMILY == KVR_STM32_F1)
#define STM32_GPIOA_BASE (0x40010800U)
#elif (KVR_STM32_FAMILY == KVR_STM32_F2) || (KVR_STM32_FAMILY == KVR_STM32_F4) || (KVR_STM32_FAMILY == KVR_STM32_F7)
#define STM32_GPIOA_BASE (0x40020000U)
#elif (KVR_STM32_FAMILY == KVR_STM32_G0)
#define STM32_GPIOA_BASE (0x50000000U)
#else /* F0, F3, L4 */
#define STM32_GPIOA_BASE (0x48000000U)
#endif
/* Base of port n (0: A). */
#define STM32_GPIO_BASE(n) (STM32_GPIOA_BASE + (0x400U * (uint32_t)(n)))

/* The register block of one port; only the implementation looks inside. */
typedef struct GPIO_TypeDef GPIO_TypeDef;

#define GPIO_PIN_0  (1U << 0)
#define GPIO_PIN_1  (1U << 1)
#define GPIO_PIN_2  (1U << 2)
#define GPIO_PIN_3  (1U << 3)
#define GPIO_PIN_4  (1U << 4)
#define GPIO_PIN_5  (1U << 5)
#define GPIO_PIN_6  (1U << 6)
#define GPIO_PIN_7  (1U << 7)
#define GPIO_PIN_8  (1U << 8)
#define GPIO_PIN_9  (1U << 9)
#define GPIO_PIN_10 (1U << 10)
#define GPIO_PIN_11 (1U << 11)
#define GPIO_PIN_12 (1U << 12)
#define GPIO_PIN_13 (1U << 13)
#define GPIO_PIN_14 (1U << 14)
#define GPIO_PIN_15 (1U << 15)

typedef enum
{
  GPIO_PIN_RESET = 0U,
  GPIO_PIN_SET = 1U
} GPIO_PinState;

/* Pin functions. GPIO_MODE_INPUT with GPIO_NOPULL is a floating input. */
#define GPIO_MODE_INPUT     (0x0U)
#define GPIO_MODE_OUTPUT_PP (0x1U)
#define GPIO_MODE_AF_PP     (0x2U)
#define GPIO_MODE_ANALOG    (0x3U)

#define GPIO_NOPULL   (0x0U)
#define GPIO_PULLUP   (0x1U)
#define GPIO_PULLDOWN (0x2U)

/* Output speeds; VERY_HIGH is the fastest the port offers (F0, F1, F3: the same as HIGH;
 * F1: 2, 10 and 50 MHz for LOW, MEDIUM and HIGH). */
#define GPIO_SPEED_FREQ_LOW       (0x0U)
#define GPIO_SPEED_FREQ_MEDIUM    (0x1U)
#define GPIO_SPEED_FREQ_HIGH      (0x2U)
#define GPIO_SPEED_FREQ_VERY_HIGH (0x3U)

typedef struct
{
  uint32_t Pin; /* GPIO_PIN_ bits */
  uint32_t Mode;
  uint32_t Pull;
  uint32_t Speed;
  uint32_t Alternate; /* alternate function number 0 to 15; not on F1 */
} GPIO_InitTypeDef;

void HAL_GPIO_Init(GPIO_TypeDef *GPIOx, const GPIO_InitTypeDef *init);
void HAL_GPIO_WritePin(GPIO_TypeDef *GPIOx, uint16_t pin, GPIO_PinState state);

/* F1: the CAN pins on PB8 (receive) and PB9 (transmit), AFIO remap 2, with the debug port
 * left at full JTAG and SWD. Needs the AFIO clock. */
void HAL_AFIO_REMAP_CAN1_2(void);

#endif /* KVR_STM32_HAL_GPIO_H */
