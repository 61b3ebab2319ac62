/* The STM32 LL USART calls the serial transport makes, with their types and constants.
 * One declaration set serves every family; the family's register layout lives in the
 * implementation. The init record carries the fields of every family: the F1 chips have
 * no oversampling setting and ignore it, only the G0 chips read the prescaler. */
#ifndef KVR_STM32_LL_USART_H
#define KVR_STM32_LL_USART_H

#include <stdint.h>

#include "stm32_hal_def.h"

/* Register blocks by base address. */
#define USART1_BASE_APB2_LOW  (0x40013800U) /* F0, G0, F1, L4 */
#define USART1_BASE_APB2_HIGH (0x40011000U) /* F2, F4, F7 */
#define USART2_BASE (0x40004400U)
#define USART3_BASE (0x40004800U)
#define UART4_BASE  (0x40004C00U)
#define UART5_BASE  (0x40005000U)
#define USART6_BASE (0x40011400U) /* F2, F4, F7 */

/* The register block of one USART; only the implementation looks inside. */
typedef struct USART_TypeDef USART_TypeDef;

typedef enum
{
  SUCCESS = 0U,
  ERROR = 1U
} ErrorStatus;

typedef struct
{
  uint32_t PrescalerValue;      /* G0 only: LL_USART_PRESCALER_DIV1 divides the kernel clock by 1 */
  uint32_t BaudRate;            /* bit/s */
  uint32_t DataWidth;           /* LL_USART_DATAWIDTH_8B */
  uint32_t StopBits;            /* LL_USART_STOPBITS_1 */
  uint32_t Parity;              /* LL_USART_PARITY_NONE */
  uint32_t TransferDirection;   /* LL_USART_DIRECTION_TX_RX */
  uint32_t HardwareFlowControl; /* LL_USART_HWCONTROL_NONE */
  uint32_t OverSampling;        /* LL_USART_OVERSAMPLING_16 */
} LL_USART_InitTypeDef;

#define LL_USART_PRESCALER_DIV1   (0x00000000U)
#define LL_USART_DATAWIDTH_8B     (0x00000000U)
#define LL_USART_STOPBITS_1       (0x00000000U)
#define LL_USART_PARITY_NONE      (0x00000000U)
#define LL_USART_DIRECTION_RX     (0x00000004U) /* RE */
#define LL_USART_DIRECTION_TX     (0x00000008U) /* TE */
#define LL_USART_DIRECTION_TX_RX  (LL_USART_DIRECTION_TX | LL_USART_DIRECTION_RX)
#define LL_USART_HWCONTROL_NONE   (0x00000000U)
#define LL_USART_OVERSAMPLING_16  (0x00000000U)

/* Configures a disabled USART from the record; the baud rate divider comes from the
 * USART's kernel clock. */
ErrorStatus LL_USART_Init(USART_TypeDef *USARTx, const LL_USART_InitTypeDef *init);
void LL_USART_Enable(USART_TypeDef *USARTx);
/* 1 while the USART is enabled (UE). */
uint32_t LL_USART_IsEnabled(USART_TypeDef *USARTx);
/* F1: clears the synchronous, LIN, smartcard, IrDA and half-duplex modes. */
void LL_USART_ConfigAsyncMode(USART_TypeDef *USARTx);
/* 1 while a received character waits in the data register. */
uint32_t LL_USART_IsActiveFlag_RXNE(USART_TypeDef *USARTx);
/* 1 while the transmit data register can take a character. */
uint32_t LL_USART_IsActiveFlag_TXE(USART_TypeDef *USARTx);
/* G0 names of the same flags (FIFO mode off: RXNE and TXE). */
uint32_t LL_USART_IsActiveFlag_RXNE_RXFNE(USART_TypeDef *USARTx);
uint32_t LL_USART_IsActiveFlag_TXE_TXFNF(USART_TypeDef *USARTx);
/* 1 once the last character has left the transmitter (transmission complete). */
uint32_t LL_USART_IsActiveFlag_TC(USART_TypeDef *USARTx);
uint8_t LL_USART_ReceiveData8(USART_TypeDef *USARTx);
void LL_USART_TransmitData8(USART_TypeDef *USARTx, uint8_t value);

#endif /* KVR_STM32_LL_USART_H */
