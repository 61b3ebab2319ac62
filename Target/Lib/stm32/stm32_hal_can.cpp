/* HAL CAN calls on the bxCAN registers. The filter banks live in CAN1 and serve CAN2 from
 * the slave start bank on; only the chips with two controllers (F2, F4, F7) have that field.
 * Mode changes wait at most CAN_MODE_TIMEOUT_MS by HAL_GetTick. */
#include "kvr_mem.h"
#include "stm32_family.h"
#include "stm32_hal_can.h"

namespace {
constexpr bool kTwoControllers = (KVR_STM32_FAMILY == KVR_STM32_F2) || (KVR_STM32_FAMILY == KVR_STM32_F4) ||
                                 (KVR_STM32_FAMILY == KVR_STM32_F7);
constexpr uint32_t kModeTimeoutMs = 10U;
constexpr uint32_t kBanks = kTwoControllers ? 28U : 14U;

/* Register offsets. */
constexpr kvr_addr kMcr = 0x000U, kMsr = 0x004U, kTsr = 0x008U, kRf0r = 0x00CU, kBtr = 0x01CU;
constexpr kvr_addr kTxMailbox = 0x180U, kRxFifo0 = 0x1B0U; /* TIR/RIR, TDTR/RDTR, TDLR/RDLR, TDHR/RDHR */
constexpr kvr_addr kFmr = 0x200U, kFm1r = 0x204U, kFs1r = 0x20CU, kFfa1r = 0x214U, kFa1r = 0x21CU;
constexpr kvr_addr kFilterBank = 0x240U; /* FR1, FR2 per bank, 8 bytes apart */

constexpr uint32_t kMcrInrq = 1U << 0, kMcrSleep = 1U << 1, kMcrTxfp = 1U << 2, kMcrRflm = 1U << 3;
constexpr uint32_t kMcrNart = 1U << 4, kMcrAwum = 1U << 5, kMcrAbom = 1U << 6, kMcrTtcm = 1U << 7;
constexpr uint32_t kMsrInak = 1U << 0, kMsrSlak = 1U << 1;
constexpr uint32_t kTsrTme0 = 1U << 26;
constexpr uint32_t kRf0rFmp0 = 3U << 0, kRf0rRfom0 = 1U << 5;
constexpr uint32_t kTirTxrq = 1U << 0;
constexpr uint32_t kTdtrTgt = 1U << 8;
constexpr uint32_t kFmrFinit = 1U << 0, kFmrCan2sb = 0x3FU << 8;

kvr_addr Base(const CAN_HandleTypeDef *h) { return static_cast<kvr_addr>(reinterpret_cast<uintptr_t>(h->Instance)); }
uint32_t Read(kvr_addr addr) { return MemRead32(addr); }
void Write(kvr_addr addr, uint32_t value) { MemWrite32(addr, value); }
void Modify(kvr_addr addr, uint32_t clear, uint32_t set) { Write(addr, (Read(addr) & ~clear) | set); }

/* Waits until the MSR bits in `mask` read `value`; false after the time-out. */
bool WaitStatus(kvr_addr base, uint32_t mask, uint32_t value)
{
  const uint32_t start = HAL_GetTick();
  while ((Read(base + kMsr) & mask) != value) {
    if ((uint32_t)(HAL_GetTick() - start) > kModeTimeoutMs) {
      return false;
    }
  }
  return true;
}

uint32_t Bit(FunctionalState on, uint32_t bit) { return (on == ENABLE) ? bit : 0U; }

bool Usable(const CAN_HandleTypeDef *h)
{
  return (h->State == HAL_CAN_STATE_READY) || (h->State == HAL_CAN_STATE_LISTENING);
}
} /* namespace */

HAL_StatusTypeDef HAL_CAN_Init(CAN_HandleTypeDef *hcan)
{
  if ((hcan == nullptr) || (hcan->Instance == nullptr)) {
    return HAL_ERROR;
  }
  const kvr_addr base = Base(hcan);
  /* Out of sleep and into initialisation in one store. */
  Modify(base + kMcr, kMcrSleep, kMcrInrq);
  if (!WaitStatus(base, kMsrInak | kMsrSlak, kMsrInak)) {
    hcan->State = HAL_CAN_STATE_ERROR;
    return HAL_ERROR;
  }
  const CAN_InitTypeDef &init = hcan->Init;
  Modify(base + kMcr, kMcrTtcm | kMcrAbom | kMcrAwum | kMcrNart | kMcrRflm | kMcrTxfp,
         Bit(init.TimeTriggeredMode, kMcrTtcm) | Bit(init.AutoBusOff, kMcrAbom) | Bit(init.AutoWakeUp, kMcrAwum) |
             ((init.AutoRetransmission == ENABLE) ? 0U : kMcrNart) | Bit(init.ReceiveFifoLocked, kMcrRflm) |
             Bit(init.TransmitFifoPriority, kMcrTxfp));
  Write(base + kBtr, init.Mode | init.SyncJumpWidth | init.TimeSeg1 | init.TimeSeg2 | ((init.Prescaler - 1U) & 0x3FFU));
  hcan->ErrorCode = 0U;
  hcan->State = HAL_CAN_STATE_READY;
  return HAL_OK;
}

HAL_StatusTypeDef HAL_CAN_ConfigFilter(CAN_HandleTypeDef *hcan, const CAN_FilterTypeDef *filter)
{
  if (!Usable(hcan) || (filter->FilterBank >= kBanks)) {
    return HAL_ERROR;
  }
  const kvr_addr can1 = CAN1_BASE;
  const uint32_t bit = 1U << filter->FilterBank;
  Modify(can1 + kFmr, 0U, kFmrFinit);
  if (kTwoControllers) {
    Modify(can1 + kFmr, kFmrCan2sb, (filter->SlaveStartFilterBank << 8) & kFmrCan2sb);
  }
  Modify(can1 + kFa1r, bit, 0U);
  Modify(can1 + kFs1r, bit, (filter->FilterScale == CAN_FILTERSCALE_32BIT) ? bit : 0U);
  const kvr_addr bank = can1 + kFilterBank + (8U * filter->FilterBank);
  if (filter->FilterScale == CAN_FILTERSCALE_32BIT) {
    Write(bank, ((filter->FilterIdHigh & 0xFFFFU) << 16) | (filter->FilterIdLow & 0xFFFFU));
    Write(bank + 4U, ((filter->FilterMaskIdHigh & 0xFFFFU) << 16) | (filter->FilterMaskIdLow & 0xFFFFU));
  } else {
    Write(bank, ((filter->FilterMaskIdLow & 0xFFFFU) << 16) | (filter->FilterIdLow & 0xFFFFU));
    Write(bank + 4U, ((filter->FilterMaskIdHigh & 0xFFFFU) << 16) | (filter->FilterIdHigh & 0xFFFFU));
  }
  Modify(can1 + kFm1r, bit, (filter->FilterMode == CAN_FILTERMODE_IDLIST) ? bit : 0U);
  Modify(can1 + kFfa1r, bit, (filter->FilterFIFOAssignment == CAN_FILTER_FIFO0) ? 0U : bit);
  Modify(can1 + kFa1r, 0U, (filter->FilterActivation == CAN_FILTER_ENABLE) ? bit : 0U);
  Modify(can1 + kFmr, kFmrFinit, 0U);
  return HAL_OK;
}

HAL_StatusTypeDef HAL_CAN_Start(CAN_HandleTypeDef *hcan)
{
  if (hcan->State != HAL_CAN_STATE_READY) {
    return HAL_ERROR;
  }
  const kvr_addr base = Base(hcan);
  hcan->State = HAL_CAN_STATE_LISTENING;
  Modify(base + kMcr, kMcrInrq, 0U);
  /* Leaving initialisation needs 11 recessive bits: without a bus this times out. */
  if (!WaitStatus(base, kMsrInak, 0U)) {
    hcan->State = HAL_CAN_STATE_ERROR;
    return HAL_ERROR;
  }
  return HAL_OK;
}

HAL_StatusTypeDef HAL_CAN_AddTxMessage(CAN_HandleTypeDef *hcan, const CAN_TxHeaderTypeDef *header,
                                       const uint8_t data[], uint32_t *mailbox)
{
  if (!Usable(hcan)) {
    return HAL_ERROR;
  }
  const kvr_addr base = Base(hcan);
  const uint32_t tsr = Read(base + kTsr);
  if ((tsr & (7U * kTsrTme0)) == 0U) {
    return HAL_ERROR; /* all three mailboxes busy */
  }
  const uint32_t m = (tsr >> 24) & 3U; /* the next free mailbox */
  if (m > 2U) {
    return HAL_ERROR;
  }
  *mailbox = 1U << m;
  const kvr_addr mb = base + kTxMailbox + (0x10U * m);
  const uint32_t id = (header->IDE == CAN_ID_EXT) ? (((header->ExtId & 0x1FFFFFFFU) << 3) | CAN_ID_EXT)
                                                  : ((header->StdId & 0x7FFU) << 21);
  Write(mb, id | (header->RTR & CAN_RTR_REMOTE));
  Write(mb + 4U, (header->DLC & 0xFU) | Bit(header->TransmitGlobalTime, kTdtrTgt));
  Write(mb + 8U, (uint32_t)data[0] | ((uint32_t)data[1] << 8) | ((uint32_t)data[2] << 16) | ((uint32_t)data[3] << 24));
  Write(mb + 12U, (uint32_t)data[4] | ((uint32_t)data[5] << 8) | ((uint32_t)data[6] << 16) | ((uint32_t)data[7] << 24));
  Modify(mb, 0U, kTirTxrq);
  return HAL_OK;
}

uint32_t HAL_CAN_IsTxMessagePending(CAN_HandleTypeDef *hcan, uint32_t mailboxes)
{
  const uint32_t tme = (mailboxes & 7U) * kTsrTme0;
  return ((Read(Base(hcan) + kTsr) & tme) != tme) ? 1U : 0U;
}

HAL_StatusTypeDef HAL_CAN_GetRxMessage(CAN_HandleTypeDef *hcan, uint32_t fifo, CAN_RxHeaderTypeDef *header,
                                       uint8_t data[])
{
  if (!Usable(hcan) || (fifo != CAN_RX_FIFO0)) {
    return HAL_ERROR;
  }
  const kvr_addr base = Base(hcan);
  if ((Read(base + kRf0r) & kRf0rFmp0) == 0U) {
    return HAL_ERROR;
  }
  const uint32_t rir = Read(base + kRxFifo0);
  const uint32_t rdtr = Read(base + kRxFifo0 + 4U);
  header->IDE = rir & CAN_ID_EXT;
  header->StdId = (header->IDE == CAN_ID_STD) ? (rir >> 21) : 0U;
  header->ExtId = (header->IDE == CAN_ID_EXT) ? (rir >> 3) : 0U;
  header->RTR = rir & CAN_RTR_REMOTE;
  header->DLC = rdtr & 0xFU;
  header->FilterMatchIndex = (rdtr >> 8) & 0xFFU;
  header->Timestamp = rdtr >> 16;
  const uint32_t low = Read(base + kRxFifo0 + 8U);
  const uint32_t high = Read(base + kRxFifo0 + 12U);
  for (uint32_t i = 0U; i < 4U; i++) {
    data[i] = (uint8_t)(low >> (8U * i));
    data[4U + i] = (uint8_t)(high >> (8U * i));
  }
  Write(base + kRf0r, kRf0rRfom0); /* release the output mailbox */
  return HAL_OK;
}
