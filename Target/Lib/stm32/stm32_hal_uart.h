/* The STM32 HAL UART calls the demo programs make to receive, with their types and
 * constants: set-up of an asynchronous 8N1 link and a receive with a time-out. Built on
 * the LL USART calls, so every family's register layout stays in one place. */
#ifndef KVR_STM32_HAL_UART_H
#define KVR_STM32_HAL_UART_H

#include <stdint.h>

#include "stm32_hal_def.h"
#include "stm32_ll_usart.h"

#define UART_WORDLENGTH_8B (0x0U)
#define UART_STOPBITS_1    (0x0U)
#define UART_PARITY_NONE   (0x0U)
#define UART_MODE_TX_RX    (LL_USART_DIRECTION_TX_RX)
#define UART_HWCONTROL_NONE (0x0U)
#define UART_OVERSAMPLING_16 (0x0U)
#define UART_ONE_BIT_SAMPLE_DISABLE (0x0U)
#define UART_ONE_BIT_SAMPLE_ENABLE  (0x1U) /* newer USART layout only */
#define UART_PRESCALER_DIV1 (0x0U)          /* G0 only */

typedef struct
{
  uint32_t BaudRate;
  uint32_t WordLength;
  uint32_t StopBits;
  uint32_t Parity;
  uint32_t Mode;
  uint32_t HwFlowCtl;
  uint32_t OverSampling;
  uint32_t OneBitSampling;
  uint32_t ClockPrescaler;
} UART_InitTypeDef;

typedef enum
{
  HAL_UART_STATE_RESET = 0x00U,
  HAL_UART_STATE_READY = 0x20U
} HAL_UART_StateTypeDef;

typedef struct
{
  USART_TypeDef *Instance;
  UART_InitTypeDef Init;
  HAL_UART_StateTypeDef gState;
} UART_HandleTypeDef;

/* Only 8 data bits, 1 stop bit, no parity and no flow control are supported; anything
 * else is refused with HAL_ERROR. The USART clock and pins must be on already. */
HAL_StatusTypeDef HAL_UART_Init(UART_HandleTypeDef *huart);
/* Receives `size` characters, waiting at most `timeout` ms for each by HAL_GetTick; a
 * time-out of 0 takes only what is already there. HAL_TIMEOUT when one did not come
 * (the characters before it are stored). Receive errors are not looked at. */
HAL_StatusTypeDef HAL_UART_Receive(UART_HandleTypeDef *huart, uint8_t *data, uint16_t size, uint32_t timeout);

#endif /* KVR_STM32_HAL_UART_H */
