/* The CAN transport of the STM32 ports: one XCP packet per CAN data frame on a bxCAN
 * controller through the HAL, polled. The family's controllers and settings come from its
 * can.cpp (stm32CanPort). */
#include "boot.h"

#if (BOOT_COM_CAN_ENABLE > 0)
#include "can_timing.h"
#include "stm32_com.h"
#include "stm32_ll_rcc.h"

/* Longest wait for a frame to leave its mailbox. */
#define CAN_MSG_TX_TIMEOUT_MS (50U)
/* First filter bank of CAN2 on the chips with two controllers. */
#define CAN_SLAVE_START_FILTER_BANK (14U)
#define CAN_MAX_DLC (8U)

namespace {
kvr_bool CanGetSpeedConfig(kvr_int16u baud, kvr_int16u *prescaler, kvr_int8u *tseg1, kvr_int8u *tseg2);
kvr_bool CanIsRequestFrame(const CAN_RxHeaderTypeDef *header);

constexpr bool kRxIdExtended = (((kvr_int32u)BOOT_COM_CAN_RX_MSG_ID) & STM32_CAN_EXT_ID_FLAG) != 0U;
constexpr kvr_int32u kRxId = ((kvr_int32u)BOOT_COM_CAN_RX_MSG_ID) & ~STM32_CAN_EXT_ID_FLAG;
constexpr bool kTxIdExtended = (((kvr_int32u)BOOT_COM_CAN_TX_MSG_ID) & STM32_CAN_EXT_ID_FLAG) != 0U;
constexpr kvr_int32u kTxId = ((kvr_int32u)BOOT_COM_CAN_TX_MSG_ID) & ~STM32_CAN_EXT_ID_FLAG;

CAN_HandleTypeDef canHandle;
} /* namespace */

void CanInit(void)
{
  kvr_int16u prescaler = 0U;
  kvr_int8u tseg1 = 0U;
  kvr_int8u tseg2 = 0U;
  const kvr_bool found = CanGetSpeedConfig((kvr_int16u)(BOOT_COM_CAN_BAUDRATE / 1000U), &prescaler, &tseg1, &tseg2);
  ASSERT_RT(found == KVR_TRUE);

  canHandle.Instance = Stm32Instance<CAN_TypeDef>(stm32CanPort.can_base[BOOT_COM_CAN_CHANNEL_INDEX]);
  canHandle.Init.Prescaler = prescaler;
  canHandle.Init.Mode = CAN_MODE_NORMAL;
  canHandle.Init.SyncJumpWidth = CAN_SJW_1TQ;
  canHandle.Init.TimeSeg1 = ((kvr_int32u)tseg1 - 1U) << 16;
  canHandle.Init.TimeSeg2 = ((kvr_int32u)tseg2 - 1U) << 20;
  canHandle.Init.TimeTriggeredMode = DISABLE;
  canHandle.Init.AutoBusOff = DISABLE;
  canHandle.Init.AutoWakeUp = DISABLE;
  canHandle.Init.AutoRetransmission = stm32CanPort.auto_retransmission;
  canHandle.Init.ReceiveFifoLocked = DISABLE;
  canHandle.Init.TransmitFifoPriority = DISABLE;
  (void)HAL_CAN_Init(&canHandle);

  constexpr tStm32CanFilterWords words = Stm32CanFilterWords((kvr_int32u)BOOT_COM_CAN_RX_MSG_ID);
  CAN_FilterTypeDef filter = {};
  filter.FilterIdHigh = words.id >> 16;
  filter.FilterIdLow = words.id & 0xFFFFU;
  filter.FilterMaskIdHigh = words.mask >> 16;
  filter.FilterMaskIdLow = words.mask & 0xFFFFU;
  filter.FilterFIFOAssignment = CAN_FILTER_FIFO0;
  filter.FilterBank = stm32CanPort.filter_bank[BOOT_COM_CAN_CHANNEL_INDEX];
  filter.FilterMode = CAN_FILTERMODE_IDMASK;
  filter.FilterScale = CAN_FILTERSCALE_32BIT;
  filter.FilterActivation = CAN_FILTER_ENABLE;
  filter.SlaveStartFilterBank = CAN_SLAVE_START_FILTER_BANK;
  (void)HAL_CAN_ConfigFilter(&canHandle, &filter);

  /* Failures leave a silent transport; the bootloader goes on serving its other ones. */
  (void)HAL_CAN_Start(&canHandle);
}

void CanTransmitPacket(kvr_int8u *data, kvr_int8u len)
{
  /* A longer response would leave as a frame with a wrong DLC. */
  ASSERT_RT(len <= BOOT_COM_CAN_TX_MAX_DATA);
  CAN_TxHeaderTypeDef header = {};
  if (kTxIdExtended) {
    header.ExtId = kTxId;
    header.IDE = CAN_ID_EXT;
  } else {
    header.StdId = kTxId;
    header.IDE = CAN_ID_STD;
  }
  header.RTR = CAN_RTR_DATA;
  header.DLC = len;
  header.TransmitGlobalTime = DISABLE;

  /* The HAL reads eight bytes whatever the length: give it a whole frame instead of
   * reading past the end of a shorter response. */
  kvr_int8u frame[CAN_MAX_DLC] = {};
  for (kvr_int8u i = 0U; (i < len) && (i < CAN_MAX_DLC); i++) {
    frame[i] = data[i];
  }
  kvr_int32u mailbox = 0U;
  if (HAL_CAN_AddTxMessage(&canHandle, &header, frame, &mailbox) != HAL_OK) {
    return; /* all three mailboxes busy: the packet is dropped */
  }
  const kvr_int32u start = TimerGet();
  while (HAL_CAN_IsTxMessagePending(&canHandle, mailbox) != 0U) {
    CopService();
    if ((kvr_int32u)(TimerGet() - start) > CAN_MSG_TX_TIMEOUT_MS) {
      break; /* left to the controller */
    }
  }
}

#if (BOOT_CORE_VERSION_1_4_0 > 0)
kvr_bool CanReceivePacket(kvr_int8u *data)
#else
kvr_bool CanReceivePacket(kvr_int8u *data, kvr_int8u *len)
#endif
{
  CAN_RxHeaderTypeDef header = {};
  kvr_int8u frame[CAN_MAX_DLC] = {};
  if (HAL_CAN_GetRxMessage(&canHandle, CAN_RX_FIFO0, &header, frame) != HAL_OK) {
    return KVR_FALSE;
  }
  if (CanIsRequestFrame(&header) == KVR_FALSE) {
    return KVR_FALSE;
  }
  const kvr_int8u length = (header.DLC > CAN_MAX_DLC) ? (kvr_int8u)CAN_MAX_DLC : (kvr_int8u)header.DLC;
  for (kvr_int8u i = 0U; i < length; i++) {
    data[i] = frame[i];
  }
#if (BOOT_CORE_VERSION_1_4_0 == 0)
  *len = length;
#endif
  return KVR_TRUE;
}

namespace {
kvr_bool CanGetSpeedConfig(kvr_int16u baud, kvr_int16u *prescaler, kvr_int8u *tseg1, kvr_int8u *tseg2)
{
  kvr_int32u clock_khz = stm32CanPort.fixed_clock_khz;
  if (clock_khz == 0U) {
    LL_RCC_ClocksTypeDef clocks = {};
    LL_RCC_GetSystemClocksFreq(&clocks);
    clock_khz = clocks.PCLK1_Frequency / 1000U;
  }
  return (CanTimingSearch(clock_khz, baud, prescaler, tseg1, tseg2) == 1U) ? KVR_TRUE : KVR_FALSE;
}

/* A request is a data frame with the receive identifier and its type and at least one byte
 * (a DLC above 8 counts as 8). A remote frame or an empty data frame carries no command:
 * delivering one would make the XCP slave execute whatever an earlier frame left behind. */
kvr_bool CanIsRequestFrame(const CAN_RxHeaderTypeDef *header)
{
  const bool id_matches = kRxIdExtended ? ((header->IDE == CAN_ID_EXT) && (header->ExtId == kRxId))
                                        : ((header->IDE == CAN_ID_STD) && (header->StdId == kRxId));
  if ((!id_matches) || (header->RTR != CAN_RTR_DATA) || (header->DLC == 0U)) {
    return KVR_FALSE;
  }
  /* The request buffer holds the transport's largest request. */
  const kvr_int32u length = (header->DLC > CAN_MAX_DLC) ? CAN_MAX_DLC : header->DLC;
  return (length <= BOOT_COM_CAN_RX_MAX_DATA) ? KVR_TRUE : KVR_FALSE;
}
} /* namespace */

#endif /* BOOT_COM_CAN_ENABLE > 0 */
