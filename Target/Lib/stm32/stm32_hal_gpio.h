/* The STM32 HAL and LL GPIO calls of the board set-up: pin configuration, pin levels, a
 * port back to its reset state, and on the F1 the CAN pin remap of AFIO. */
#ifndef KVR_STM32_HAL_GPIO_H
#define KVR_STM32_HAL_GPIO_H

#include <stdint.h>

#include "stm32_family.h"
#include "stm32_gpio_regs.h"
#include "stm32_hal_def.h"

/* The register block of one port; only the implementation looks inside. */
typedef struct GPIO_TypeDef GPIO_TypeDef;

/* The GPIO design of the family the build is for. */
inline constexpr const stm32::tGpioLayout &kStm32Gpio = (KVR_STM32_FAMILY == KVR_STM32_F0)   ? stm32::GPIO_F0
                                                 : (KVR_STM32_FAMILY == KVR_STM32_F1) ? stm32::GPIO_F1
                                                 : (KVR_STM32_FAMILY == KVR_STM32_F3) ? stm32::GPIO_F3
                                                 : (KVR_STM32_FAMILY == KVR_STM32_G0) ? stm32::GPIO_G0
                                                 : (KVR_STM32_FAMILY == KVR_STM32_L4) ? stm32::GPIO_L4
                                                                                      : stm32::GPIO_F2F4F7;
#define KVR_GPIO_PORT(n) (Stm32Instance<GPIO_TypeDef>(kStm32Gpio.port_a + 0x400U * (n)))
#define GPIOA KVR_GPIO_PORT(0U)
#define GPIOB KVR_GPIO_PORT(1U)
#define GPIOC KVR_GPIO_PORT(2U)
#define GPIOD KVR_GPIO_PORT(3U)
#define GPIOE KVR_GPIO_PORT(4U)
#define GPIOF KVR_GPIO_PORT(5U)
#define GPIOG KVR_GPIO_PORT(6U)
#define GPIOH KVR_GPIO_PORT(7U)
#define GPIOI KVR_GPIO_PORT(8U)

#define GPIO_PIN_0  (0x0001U)
#define GPIO_PIN_1  (0x0002U)
#define GPIO_PIN_2  (0x0004U)
#define GPIO_PIN_3  (0x0008U)
#define GPIO_PIN_4  (0x0010U)
#define GPIO_PIN_5  (0x0020U)
#define GPIO_PIN_6  (0x0040U)
#define GPIO_PIN_7  (0x0080U)
#define GPIO_PIN_8  (0x0100U)
#define GPIO_PIN_9  (0x0200U)
#define GPIO_PIN_10 (0x0400U)
#define GPIO_PIN_11 (0x0800U)
#define GPIO_PIN_12 (0x1000U)
#define GPIO_PIN_13 (0x2000U)
#define GPIO_PIN_14 (0x4000U)
#define GPIO_PIN_15 (0x8000U)

typedef struct
{
  uint32_t Pin;       /* GPIO_PIN_x, several or-ed */
  uint32_t Mode;      /* GPIO_MODE_* */
  uint32_t Pull;      /* GPIO_NOPULL, GPIO_PULLUP, GPIO_PULLDOWN */
  uint32_t Speed;     /* GPIO_SPEED_FREQ_* */
  uint32_t Alternate; /* alternate function number 0 to 15 (not on F1) */
} GPIO_InitTypeDef;

#define GPIO_MODE_INPUT     (0x00U)
#define GPIO_MODE_OUTPUT_PP (0x01U)
#define GPIO_MODE_OUTPUT_OD (0x11U)
#define GPIO_MODE_AF_PP     (0x02U)
#define GPIO_MODE_AF_OD     (0x12U)
#define GPIO_MODE_ANALOG    (0x03U)
#define GPIO_MODE_AF_INPUT  GPIO_MODE_INPUT /* F1: a peripheral input is a plain input */

#define GPIO_NOPULL   (0U)
#define GPIO_PULLUP   (1U)
#define GPIO_PULLDOWN (2U)

/* F1: low 2 MHz, medium 10 MHz, high 50 MHz. */
#define GPIO_SPEED_FREQ_LOW       (0U)
#define GPIO_SPEED_FREQ_MEDIUM    (1U)
#define GPIO_SPEED_FREQ_HIGH      (2U)
#define GPIO_SPEED_FREQ_VERY_HIGH (3U)

typedef enum
{
  GPIO_PIN_RESET = 0U,
  GPIO_PIN_SET = 1U
} GPIO_PinState;

void HAL_GPIO_Init(GPIO_TypeDef *GPIOx, const GPIO_InitTypeDef *init);
/* The pins back to their reset configuration (input, or analog on G0 and L4; no pull). */
void HAL_GPIO_DeInit(GPIO_TypeDef *GPIOx, uint32_t pins);
void HAL_GPIO_WritePin(GPIO_TypeDef *GPIOx, uint16_t pins, GPIO_PinState state);
GPIO_PinState HAL_GPIO_ReadPin(GPIO_TypeDef *GPIOx, uint16_t pin);
void HAL_GPIO_TogglePin(GPIO_TypeDef *GPIOx, uint16_t pins);

/* The LL forms. LL_GPIO_Init takes the HAL record's fields in LL terms: the mode as MODER
 * codes (LL_GPIO_MODE_*), push-pull or open-drain separately. */
#define LL_GPIO_MODE_INPUT     (0U)
#define LL_GPIO_MODE_OUTPUT    (1U)
#define LL_GPIO_MODE_ALTERNATE (2U)
#define LL_GPIO_MODE_ANALOG    (3U)
#define LL_GPIO_OUTPUT_PUSHPULL  (0U)
#define LL_GPIO_OUTPUT_OPENDRAIN (1U)
#define LL_GPIO_PULL_NO   GPIO_NOPULL
#define LL_GPIO_PULL_UP   GPIO_PULLUP
#define LL_GPIO_PULL_DOWN GPIO_PULLDOWN
#define LL_GPIO_SPEED_FREQ_LOW       GPIO_SPEED_FREQ_LOW
#define LL_GPIO_SPEED_FREQ_MEDIUM    GPIO_SPEED_FREQ_MEDIUM
#define LL_GPIO_SPEED_FREQ_HIGH      GPIO_SPEED_FREQ_HIGH
#define LL_GPIO_SPEED_FREQ_VERY_HIGH GPIO_SPEED_FREQ_VERY_HIGH
typedef struct
{
  uint32_t Pin;
  uint32_t Mode;
  uint32_t Speed;
  uint32_t OutputType;
  uint32_t Pull;
  uint32_t Alternate;
} LL_GPIO_InitTypeDef;
void LL_GPIO_Init(GPIO_TypeDef *GPIOx, const LL_GPIO_InitTypeDef *init);
/* The whole port back to its reset state through its bus reset bit. */
void LL_GPIO_DeInit(GPIO_TypeDef *GPIOx);
void LL_GPIO_SetOutputPin(GPIO_TypeDef *GPIOx, uint32_t pins);
void LL_GPIO_ResetOutputPin(GPIO_TypeDef *GPIOx, uint32_t pins);
uint32_t LL_GPIO_IsInputPinSet(GPIO_TypeDef *GPIOx, uint32_t pins);

#if (KVR_STM32_FAMILY == KVR_STM32_F1)
/* F1: CAN RX/TX on PA11/PA12 (0), PB8/PB9 (2) or PD0/PD1 (3). The AFIO clock must be on. */
void Stm32AfioRemapCan(uint32_t remap);
#endif

#endif /* KVR_STM32_HAL_GPIO_H */
