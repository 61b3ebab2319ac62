/* The STM32 LL SPI calls of the SD card layer: master set-up, enable, bit rate, flags and
 * 8-bit data, for either SPI design (stm32_spi_regs.h). */
#ifndef KVR_STM32_LL_SPI_H
#define KVR_STM32_LL_SPI_H

#include <stdint.h>

#include "stm32_family.h"
#include "stm32_hal_def.h"
#include "stm32_spi_regs.h"

/* The register block of one SPI; only the implementation looks inside. */
typedef struct SPI_TypeDef SPI_TypeDef;
#define SPI1 (Stm32Instance<SPI_TypeDef>(stm32::SPI1_BASE))
#define SPI2 (Stm32Instance<SPI_TypeDef>(stm32::SPI2_BASE))
#define SPI3 (Stm32Instance<SPI_TypeDef>(stm32::SPI3_BASE))

typedef struct
{
  uint32_t TransferDirection; /* LL_SPI_FULL_DUPLEX */
  uint32_t Mode;              /* LL_SPI_MODE_MASTER */
  uint32_t DataWidth;         /* LL_SPI_DATAWIDTH_8BIT */
  uint32_t ClockPolarity;     /* LL_SPI_POLARITY_LOW */
  uint32_t ClockPhase;        /* LL_SPI_PHASE_1EDGE */
  uint32_t NSS;               /* LL_SPI_NSS_SOFT */
  uint32_t BaudRate;          /* LL_SPI_BAUDRATEPRESCALER_DIVn */
  uint32_t BitOrder;          /* LL_SPI_MSB_FIRST */
  uint32_t CRCCalculation;    /* LL_SPI_CRCCALCULATION_DISABLE */
  uint32_t CRCPoly;
} LL_SPI_InitTypeDef;

#define LL_SPI_FULL_DUPLEX (0U)
#define LL_SPI_MODE_MASTER (stm32::spi::CR1_MSTR | stm32::spi::CR1_SSI)
#define LL_SPI_DATAWIDTH_8BIT (0U)
#define LL_SPI_POLARITY_LOW (0U)
#define LL_SPI_POLARITY_HIGH (stm32::spi::CR1_CPOL)
#define LL_SPI_PHASE_1EDGE (0U)
#define LL_SPI_PHASE_2EDGE (stm32::spi::CR1_CPHA)
#define LL_SPI_NSS_SOFT (stm32::spi::CR1_SSM)
#define LL_SPI_MSB_FIRST (0U)
#define LL_SPI_CRCCALCULATION_DISABLE (0U)
#define LL_SPI_BAUDRATEPRESCALER_DIV2 (0U << 3)
#define LL_SPI_BAUDRATEPRESCALER_DIV4 (1U << 3)
#define LL_SPI_BAUDRATEPRESCALER_DIV8 (2U << 3)
#define LL_SPI_BAUDRATEPRESCALER_DIV16 (3U << 3)
#define LL_SPI_BAUDRATEPRESCALER_DIV32 (4U << 3)
#define LL_SPI_BAUDRATEPRESCALER_DIV64 (5U << 3)
#define LL_SPI_BAUDRATEPRESCALER_DIV128 (6U << 3)
#define LL_SPI_BAUDRATEPRESCALER_DIV256 (7U << 3)

/* Configures a disabled SPI (SUCCESS), refuses an enabled one (ERROR = 1). On the newer
 * design the frame is 8 bits and RXNE rises at one byte in the FIFO. */
uint32_t LL_SPI_Init(SPI_TypeDef *SPIx, const LL_SPI_InitTypeDef *init);
void LL_SPI_Enable(SPI_TypeDef *SPIx);
void LL_SPI_Disable(SPI_TypeDef *SPIx);
/* Changes the bit rate: with the SPI disabled for the change, enabled again if it was. */
void LL_SPI_SetBaudRatePrescaler(SPI_TypeDef *SPIx, uint32_t prescaler);
uint32_t LL_SPI_IsActiveFlag_RXNE(SPI_TypeDef *SPIx);
uint32_t LL_SPI_IsActiveFlag_TXE(SPI_TypeDef *SPIx);
uint32_t LL_SPI_IsActiveFlag_BSY(SPI_TypeDef *SPIx);
uint32_t LL_SPI_IsActiveFlag_OVR(SPI_TypeDef *SPIx);
/* An overrun ends by reading DR, then SR. */
void LL_SPI_ClearFlag_OVR(SPI_TypeDef *SPIx);
void LL_SPI_TransmitData8(SPI_TypeDef *SPIx, uint8_t data);
uint8_t LL_SPI_ReceiveData8(SPI_TypeDef *SPIx);

#endif /* KVR_STM32_LL_SPI_H */
