/* The STM32 HAL CAN calls the CAN transport makes on the bxCAN controller, with their
 * types and constants. The same declarations serve every family with a bxCAN. */
#ifndef KVR_STM32_HAL_CAN_H
#define KVR_STM32_HAL_CAN_H

#include <stdint.h>

#include "stm32_hal_def.h"

#define CAN1_BASE (0x40006400U) /* the single controller "CAN" on F0, F1 and F3 */
#define CAN2_BASE (0x40006800U)

/* The register block of one controller; only the implementation looks inside. */
typedef struct CAN_TypeDef CAN_TypeDef;

typedef enum
{
  DISABLE = 0U,
  ENABLE = 1U
} FunctionalState;

typedef struct
{
  uint32_t Prescaler;     /* 1 to 1024 */
  uint32_t Mode;          /* CAN_MODE_NORMAL */
  uint32_t SyncJumpWidth; /* CAN_SJW_1TQ */
  uint32_t TimeSeg1;      /* (tseg1 - 1) << 16, the BTR field */
  uint32_t TimeSeg2;      /* (tseg2 - 1) << 20, the BTR field */
  FunctionalState TimeTriggeredMode;
  FunctionalState AutoBusOff;
  FunctionalState AutoWakeUp;
  FunctionalState AutoRetransmission; /* DISABLE: one attempt per frame (NART) */
  FunctionalState ReceiveFifoLocked;
  FunctionalState TransmitFifoPriority;
} CAN_InitTypeDef;

typedef enum
{
  HAL_CAN_STATE_RESET = 0x00U,
  HAL_CAN_STATE_READY = 0x01U,
  HAL_CAN_STATE_LISTENING = 0x02U,
  HAL_CAN_STATE_ERROR = 0x05U
} HAL_CAN_StateTypeDef;

typedef struct
{
  CAN_TypeDef *Instance;
  CAN_InitTypeDef Init;
  HAL_CAN_StateTypeDef State;
  uint32_t ErrorCode;
} CAN_HandleTypeDef;

typedef struct
{
  uint32_t FilterIdHigh;     /* upper 16 bits of the identifier word */
  uint32_t FilterIdLow;      /* lower 16 bits of the identifier word */
  uint32_t FilterMaskIdHigh; /* upper 16 bits of the mask word */
  uint32_t FilterMaskIdLow;  /* lower 16 bits of the mask word */
  uint32_t FilterFIFOAssignment;
  uint32_t FilterBank;
  uint32_t FilterMode;
  uint32_t FilterScale;
  uint32_t FilterActivation;
  uint32_t SlaveStartFilterBank;
} CAN_FilterTypeDef;

typedef struct
{
  uint32_t StdId;
  uint32_t ExtId;
  uint32_t IDE;
  uint32_t RTR;
  uint32_t DLC;
  FunctionalState TransmitGlobalTime;
} CAN_TxHeaderTypeDef;

typedef struct
{
  uint32_t StdId;
  uint32_t ExtId;
  uint32_t IDE;
  uint32_t RTR;
  uint32_t DLC; /* 0 to 15 as the frame carried it */
  uint32_t Timestamp;
  uint32_t FilterMatchIndex;
} CAN_RxHeaderTypeDef;

#define CAN_MODE_NORMAL (0x00000000U)
#define CAN_SJW_1TQ     (0x00000000U)

#define CAN_ID_STD     (0x00000000U)
#define CAN_ID_EXT     (0x00000004U)
#define CAN_RTR_DATA   (0x00000000U)
#define CAN_RTR_REMOTE (0x00000002U)

#define CAN_RX_FIFO0 (0x00000000U)
#define CAN_RX_FIFO1 (0x00000001U)
#define CAN_FILTER_FIFO0 (0x00000000U)

#define CAN_FILTERMODE_IDMASK (0x00000000U)
#define CAN_FILTERMODE_IDLIST (0x00000001U)
#define CAN_FILTERSCALE_16BIT (0x00000000U)
#define CAN_FILTERSCALE_32BIT (0x00000001U)
#define CAN_FILTER_DISABLE    (0x00000000U)
#define CAN_FILTER_ENABLE     (0x00000001U)

#define CAN_TX_MAILBOX0 (0x00000001U)
#define CAN_TX_MAILBOX1 (0x00000002U)
#define CAN_TX_MAILBOX2 (0x00000004U)

HAL_StatusTypeDef HAL_CAN_Init(CAN_HandleTypeDef *hcan);
HAL_StatusTypeDef HAL_CAN_ConfigFilter(CAN_HandleTypeDef *hcan, const CAN_FilterTypeDef *filter);
HAL_StatusTypeDef HAL_CAN_Start(CAN_HandleTypeDef *hcan);
/* Puts the frame into a free transmit mailbox and reports it (CAN_TX_MAILBOXn); HAL_ERROR
 * when all three are busy. Reads 8 bytes from `data` whatever the DLC. */
HAL_StatusTypeDef HAL_CAN_AddTxMessage(CAN_HandleTypeDef *hcan, const CAN_TxHeaderTypeDef *header,
                                       const uint8_t data[], uint32_t *mailbox);
/* Non-zero while one of the given mailboxes still holds its frame. */
uint32_t HAL_CAN_IsTxMessagePending(CAN_HandleTypeDef *hcan, uint32_t mailboxes);
/* Takes the oldest frame out of the FIFO; writes 8 bytes to `data`; HAL_ERROR when empty. */
HAL_StatusTypeDef HAL_CAN_GetRxMessage(CAN_HandleTypeDef *hcan, uint32_t fifo, CAN_RxHeaderTypeDef *header,
                                       uint8_t data[]);

#endif /* KVR_STM32_HAL_CAN_H */
