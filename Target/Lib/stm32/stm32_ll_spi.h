/* The STM32 LL SPI calls of the SD card layer: set-up of a disabled SPI from an init record,
 * enable and disable, the two flags and the 8-bit data register. The codes are the bits of
 * the control register 1 (on the F0, G0, L4 and F7 the data width lives in control
 * register 2; the implementation places it and sets the 8-bit receive threshold). */
#ifndef KVR_STM32_LL_SPI_H
#define KVR_STM32_LL_SPI_H

#include <stdint.h>

#include "stm32_hal_def.h"
#include "stm32_ll_usart.h" /* ErrorStatus */

#define SPI2_BASE (0x40003800U)
#define SPI3_BASE (0x40003C00U)

/* The register block of one SPI; only the implementation looks inside. */
typedef struct SPI_TypeDef SPI_TypeDef;

#define LL_SPI_FULL_DUPLEX      (0x00000000U)
#define LL_SPI_MODE_MASTER      (0x00000104U) /* MSTR and SSI */
#define LL_SPI_DATAWIDTH_8BIT   (0x00000000U)
#define LL_SPI_POLARITY_LOW     (0x00000000U)
#define LL_SPI_PHASE_1EDGE      (0x00000000U)
#define LL_SPI_NSS_SOFT         (0x00000200U) /* SSM */
#define LL_SPI_BAUDRATEPRESCALER_DIV2   (0U << 3)
#define LL_SPI_BAUDRATEPRESCALER_DIV4   (1U << 3)
#define LL_SPI_BAUDRATEPRESCALER_DIV128 (6U << 3)
#define LL_SPI_BAUDRATEPRESCALER_DIV256 (7U << 3)
#define LL_SPI_MSB_FIRST        (0x00000000U)
#define LL_SPI_CRCCALCULATION_DISABLE (0x00000000U)

typedef struct
{
  uint32_t TransferDirection; /* LL_SPI_FULL_DUPLEX */
  uint32_t Mode;              /* LL_SPI_MODE_MASTER */
  uint32_t DataWidth;         /* LL_SPI_DATAWIDTH_8BIT */
  uint32_t ClockPolarity;     /* LL_SPI_POLARITY_LOW */
  uint32_t ClockPhase;        /* LL_SPI_PHASE_1EDGE */
  uint32_t NSS;               /* LL_SPI_NSS_SOFT */
  uint32_t BaudRate;          /* LL_SPI_BAUDRATEPRESCALER_DIVn of the bus clock */
  uint32_t BitOrder;          /* LL_SPI_MSB_FIRST */
  uint32_t CRCCalculation;    /* LL_SPI_CRCCALCULATION_DISABLE */
  uint32_t CRCPoly;
} LL_SPI_InitTypeDef;

/* Configures a disabled SPI from the record (Motorola frame format); ERROR while enabled. */
ErrorStatus LL_SPI_Init(SPI_TypeDef *SPIx, const LL_SPI_InitTypeDef *init);
void LL_SPI_Enable(SPI_TypeDef *SPIx);
void LL_SPI_Disable(SPI_TypeDef *SPIx);
uint32_t LL_SPI_IsActiveFlag_RXNE(SPI_TypeDef *SPIx);
uint32_t LL_SPI_IsActiveFlag_TXE(SPI_TypeDef *SPIx);
uint8_t LL_SPI_ReceiveData8(SPI_TypeDef *SPIx);
void LL_SPI_TransmitData8(SPI_TypeDef *SPIx, uint8_t TxData);

#endif /* KVR_STM32_LL_SPI_H */
