/* The STM32 HAL SD calls of the STM32-E407 card layer: a card on the SDIO peripheral,
 * identified on a 1-bit bus, then switched to 4 bits; polled block transfers. */
#ifndef KVR_STM32_HAL_SD_H
#define KVR_STM32_HAL_SD_H

#include <stdint.h>

#include "stm32_hal_def.h"
#include "stm32_sdio_regs.h"

/* The register block of the SDIO; only the implementation looks inside. */
typedef struct SDIO_TypeDef SDIO_TypeDef;
#define SDIO (Stm32Instance<SDIO_TypeDef>(stm32::SDIO_BASE))

/* CLKCR fields. */
#define SDIO_CLOCK_EDGE_RISING               (0x00000000U)
#define SDIO_CLOCK_BYPASS_DISABLE            (0x00000000U)
#define SDIO_CLOCK_POWER_SAVE_DISABLE        (0x00000000U)
#define SDIO_BUS_WIDE_1B                     (0x00000000U)
#define SDIO_BUS_WIDE_4B                     (stm32::sdio::CLKCR_WIDBUS_4)
#define SDIO_HARDWARE_FLOW_CONTROL_DISABLE   (0x00000000U)

typedef struct
{
  uint32_t ClockEdge;
  uint32_t ClockBypass;
  uint32_t ClockPowerSave;
  uint32_t BusWide;
  uint32_t HardwareFlowControl;
  uint32_t ClockDiv; /* SDIO_CK = kernel clock / (ClockDiv + 2) */
} SD_InitTypeDef;

typedef struct
{
  uint32_t CardType;     /* 0 SD standard capacity, 1 high or extended capacity */
  uint32_t CardVersion;  /* 0 version 1.x, 1 version 2.0 or later */
  uint32_t Class;
  uint32_t RelCardAdd;
  uint32_t BlockNbr;
  uint32_t BlockSize;
  uint32_t LogBlockNbr;  /* 512-byte blocks */
  uint32_t LogBlockSize;
} HAL_SD_CardInfoTypeDef;

typedef enum
{
  HAL_SD_STATE_RESET = 0U,
  HAL_SD_STATE_READY = 1U,
  HAL_SD_STATE_BUSY = 3U,
  HAL_SD_STATE_ERROR = 0x0FU,
} HAL_SD_StateTypeDef;

/* Card states of the card status register. */
typedef uint32_t HAL_SD_CardStateTypeDef;
#define HAL_SD_CARD_READY          (0x00000001U)
#define HAL_SD_CARD_IDENTIFICATION (0x00000002U)
#define HAL_SD_CARD_STANDBY        (0x00000003U)
#define HAL_SD_CARD_TRANSFER       (0x00000004U)
#define HAL_SD_CARD_SENDING        (0x00000005U)
#define HAL_SD_CARD_RECEIVING      (0x00000006U)
#define HAL_SD_CARD_PROGRAMMING    (0x00000007U)
#define HAL_SD_CARD_ERROR          (0x000000FFU)

typedef struct
{
  SDIO_TypeDef *Instance;
  SD_InitTypeDef Init;
  HAL_SD_CardInfoTypeDef SdCard;
  uint32_t CSD[4];
  uint32_t CID[4];
  volatile HAL_SD_StateTypeDef State;
  volatile uint32_t ErrorCode;
} SD_HandleTypeDef;

/* Powers the card interface, identifies the card at 400 kHz or less, then runs the bus at
 * the handle's divider with 1-bit width; calls HAL_SD_MspInit first. */
HAL_StatusTypeDef HAL_SD_Init(SD_HandleTypeDef *hsd);
/* Switches card and host to the given bus width (SDIO_BUS_WIDE_x). */
HAL_StatusTypeDef HAL_SD_ConfigWideBusOperation(SD_HandleTypeDef *hsd, uint32_t WideMode);
/* Polled transfers of NumberOfBlocks 512-byte blocks from block BlockAdd on. */
HAL_StatusTypeDef HAL_SD_ReadBlocks(SD_HandleTypeDef *hsd, uint8_t *pData, uint32_t BlockAdd,
                                    uint32_t NumberOfBlocks, uint32_t Timeout);
HAL_StatusTypeDef HAL_SD_WriteBlocks(SD_HandleTypeDef *hsd, uint8_t *pData, uint32_t BlockAdd,
                                     uint32_t NumberOfBlocks, uint32_t Timeout);
HAL_SD_CardStateTypeDef HAL_SD_GetCardState(SD_HandleTypeDef *hsd);
HAL_StatusTypeDef HAL_SD_GetCardInfo(SD_HandleTypeDef *hsd, HAL_SD_CardInfoTypeDef *pCardInfo);
/* Clocks and pins of the card interface; the board supplies it. */
void HAL_SD_MspInit(SD_HandleTypeDef *hsd);

#endif /* KVR_STM32_HAL_SD_H */
