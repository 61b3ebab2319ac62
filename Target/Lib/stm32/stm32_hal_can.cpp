/* HAL CAN calls on the bxCAN registers. The filter banks live in CAN1 and serve CAN2 from
 * the slave start bank on; only the chips with two controllers (F2, F4, F7) have that field.
 * Mode changes wait at most CAN_MODE_TIMEOUT_MS by HAL_GetTick. */
#include "kvr_byte_order.h"
#include "kvr_mem.h"
#include "stm32_family.h"
#include "stm32_bxcan_regs.h"
#include "stm32_hal_can.h"

namespace {
using namespace stm32;

// Drives one bxCAN controller by polling through a caller-owned handle whose State gates the
// calls. HAL_CAN_Init takes the controller into initialisation mode and leaves it there as READY;
// HAL_CAN_ConfigFilter then sets up filter banks, and HAL_CAN_Start puts the controller on the bus
// as LISTENING. Frames go out through a transmit mailbox and come in from FIFO 0, without
// interrupts. A mode change that times out sets ERROR, which the calls after HAL_CAN_Init refuse
// until it has succeeded again.
constexpr bool kTwoControllers = KVR_STM32_HAS_CAN2;
constexpr uint32_t kModeTimeoutMs = 10U;
constexpr uint32_t kBanks = kTwoControllers ? CAN_FILTER_BANKS_DUAL : CAN_FILTER_BANKS_SINGLE;

kvr_addr Base(const CAN_HandleTypeDef *h) { return static_cast<kvr_addr>(reinterpret_cast<uintptr_t>(h->Instance)); }
uint32_t Read(kvr_addr addr) { return MemRead32(addr); }
void Write(kvr_addr addr, uint32_t value) { MemWrite32(addr, value); }
// Where both masks name a bit, `set` wins, so a field is replaced by passing its whole mask as
// `clear` and the new value as `set`.
void Modify(kvr_addr addr, uint32_t clear, uint32_t set) { Write(addr, (Read(addr) & ~clear) | set); }

/* Waits until the MSR bits in `mask` read `value`; false after the time-out. */
bool WaitStatus(kvr_addr base, uint32_t mask, uint32_t value)
{
  const uint32_t start = HAL_GetTick();
  while ((Read(base + CAN_MSR) & mask) != value) {
    // The unsigned difference stays right when the tick wraps: from 0xFFFFFFFE to 5 it gives 7.
    // Time runs only if HAL_GetTick advances.
    if ((uint32_t)(HAL_GetTick() - start) > kModeTimeoutMs) {
      return false;
    }
  }
  return true;
}

/* A filter register from the HAL's two 16-bit fields. */
uint32_t Halves(uint32_t high, uint32_t low) { return ((high & 0xFFFFU) << 16) | (low & 0xFFFFU); }

uint32_t Bit(FunctionalState on, uint32_t bit) { return (on == ENABLE) ? bit : 0U; }

// READY is accepted as well as LISTENING, so filters can be configured between HAL_CAN_Init and
// HAL_CAN_Start.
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
  Modify(base + CAN_MCR, CAN_MCR_SLEEP, CAN_MCR_INRQ);
  // Both bits are checked: INAK must be set and SLAK clear, so a controller still asleep does not
  // pass as initialised.
  if (!WaitStatus(base, CAN_MSR_INAK | CAN_MSR_SLAK, CAN_MSR_INAK)) {
    hcan->State = HAL_CAN_STATE_ERROR;
    return HAL_ERROR;
  }
  const CAN_InitTypeDef &init = hcan->Init;
  // All six option bits are cleared first, so a repeated init keeps nothing from the previous one.
  // AutoRetransmission is inverted because NART set means no retransmission.
  Modify(base + CAN_MCR, CAN_MCR_TTCM | CAN_MCR_ABOM | CAN_MCR_AWUM | CAN_MCR_NART | CAN_MCR_RFLM | CAN_MCR_TXFP,
         Bit(init.TimeTriggeredMode, CAN_MCR_TTCM) | Bit(init.AutoBusOff, CAN_MCR_ABOM) | Bit(init.AutoWakeUp, CAN_MCR_AWUM) |
             ((init.AutoRetransmission == ENABLE) ? 0U : CAN_MCR_NART) | Bit(init.ReceiveFifoLocked, CAN_MCR_RFLM) |
             Bit(init.TransmitFifoPriority, CAN_MCR_TXFP));
  // BTR can be written only in initialisation mode, hence after the wait. The segment fields
  // arrive already shifted, while the prescaler is stored less one: 4 becomes 3, 1024 becomes
  // 1023.
  Write(base + CAN_BTR, init.Mode | init.SyncJumpWidth | init.TimeSeg1 | init.TimeSeg2 | ((init.Prescaler - 1U) & CAN_BTR_BRP));
  hcan->ErrorCode = 0U;
  hcan->State = HAL_CAN_STATE_READY;
  return HAL_OK;
}

HAL_StatusTypeDef HAL_CAN_ConfigFilter(CAN_HandleTypeDef *hcan, const CAN_FilterTypeDef *filter)
{
  // The bank limit also keeps the shift that forms `bit` within the 32-bit word.
  if (!Usable(hcan) || (filter->FilterBank >= kBanks)) {
    return HAL_ERROR;
  }
  // The handle supplies only the state check; the writes go to CAN1 even when it belongs to CAN2.
  const kvr_addr can1 = CAN1_BASE;
  const uint32_t bit = 1U << filter->FilterBank;
  // FINIT stops reception while the banks change, and the scale, mode and FIFO assignment
  // registers accept writes only while it is set.
  Modify(can1 + CAN_FMR, 0U, CAN_FMR_FINIT);
  if (kTwoControllers) {
    Modify(can1 + CAN_FMR, CAN_FMR_CAN2SB, (filter->SlaveStartFilterBank << CAN_FMR_CAN2SB_SHIFT) & CAN_FMR_CAN2SB);
  }
  // The bank is switched off before its filter registers are written, and is switched on again
  // only at the end if the caller asked for it.
  Modify(can1 + CAN_FA1R, bit, 0U);
  Modify(can1 + CAN_FS1R, bit, (filter->FilterScale == CAN_FILTERSCALE_32BIT) ? bit : 0U);
  const kvr_addr bank = can1 + CAN_FILTER_BANK + (CAN_FILTER_BANK_SIZE * filter->FilterBank);
  if (filter->FilterScale == CAN_FILTERSCALE_32BIT) {
    Write(bank + CAN_FR1, Halves(filter->FilterIdHigh, filter->FilterIdLow));
    Write(bank + CAN_FR2, Halves(filter->FilterMaskIdHigh, filter->FilterMaskIdLow));
  } else {
    // In 16-bit scale each register holds a complete filter, identifier in the low half and mask
    // in the high half. The Low fields therefore form the first filter and the High fields the
    // second.
    Write(bank + CAN_FR1, Halves(filter->FilterMaskIdLow, filter->FilterIdLow));
    Write(bank + CAN_FR2, Halves(filter->FilterMaskIdHigh, filter->FilterIdHigh));
  }
  Modify(can1 + CAN_FM1R, bit, (filter->FilterMode == CAN_FILTERMODE_IDLIST) ? bit : 0U);
  // HAL_CAN_GetRxMessage reads FIFO 0 only, so frames matched by a bank assigned to the other FIFO
  // do not reach it.
  Modify(can1 + CAN_FFA1R, bit, (filter->FilterFIFOAssignment == CAN_FILTER_FIFO0) ? 0U : bit);
  Modify(can1 + CAN_FA1R, 0U, (filter->FilterActivation == CAN_FILTER_ENABLE) ? bit : 0U);
  Modify(can1 + CAN_FMR, CAN_FMR_FINIT, 0U);
  return HAL_OK;
}

HAL_StatusTypeDef HAL_CAN_Start(CAN_HandleTypeDef *hcan)
{
  if (hcan->State != HAL_CAN_STATE_READY) {
    return HAL_ERROR;
  }
  const kvr_addr base = Base(hcan);
  // LISTENING is set before the wait; a time-out replaces it with ERROR and leaves INRQ cleared.
  hcan->State = HAL_CAN_STATE_LISTENING;
  Modify(base + CAN_MCR, CAN_MCR_INRQ, 0U);
  /* Leaving initialisation needs 11 recessive bits: without a bus this times out. */
  if (!WaitStatus(base, CAN_MSR_INAK, 0U)) {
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
  const uint32_t tsr = Read(base + CAN_TSR);
  if ((tsr & CAN_TSR_TME) == 0U) {
    return HAL_ERROR; /* all three mailboxes busy */
  }
  const uint32_t m = (tsr & CAN_TSR_CODE) >> CAN_TSR_CODE_SHIFT; /* the next free mailbox */
  if (m >= CAN_TX_MAILBOXES) {
    return HAL_ERROR;
  }
  *mailbox = 1U << m;
  const kvr_addr mb = base + CAN_TX_MAILBOX + (CAN_MAILBOX_SIZE * m);
  // The identifier sits left-aligned in TIR: standard 0x123 shifted by 21 gives 0x24600000. An
  // extended one starts at bit 3 and carries the IDE flag.
  const uint32_t id = (header->IDE == CAN_ID_EXT) ? (((header->ExtId & CAN_EXID_MAX) << CAN_TIR_EXID_SHIFT) | CAN_TIR_IDE)
                                                  : ((header->StdId & CAN_STID_MAX) << CAN_TIR_STID_SHIFT);
  Write(mb + CAN_TIR, id | (header->RTR & CAN_TIR_RTR));
  Write(mb + CAN_TDTR, (header->DLC & CAN_TDTR_DLC) | Bit(header->TransmitGlobalTime, CAN_TDTR_TGT));
  // Little-endian loading puts data[0] in the lowest byte, which the controller sends first.
  Write(mb + CAN_TDLR, LeGet32(&data[0]));
  Write(mb + CAN_TDHR, LeGet32(&data[4]));
  // TXRQ comes last because it hands the mailbox to the controller, so identifier, length and data
  // must already be in place.
  Modify(mb + CAN_TIR, 0U, CAN_TIR_TXRQ);
  return HAL_OK;
}

uint32_t HAL_CAN_IsTxMessagePending(CAN_HandleTypeDef *hcan, uint32_t mailboxes)
{
  // The mailbox mask is multiplied up to the TME bits: 0x5 selects TME0 and TME2. An empty mailbox
  // means the request has ended, not that the frame was delivered; with NART a single failed
  // attempt also empties it.
  const uint32_t tme = (mailboxes * CAN_TSR_TME0) & CAN_TSR_TME;
  return ((Read(Base(hcan) + CAN_TSR) & tme) != tme) ? 1U : 0U;
}

HAL_StatusTypeDef HAL_CAN_GetRxMessage(CAN_HandleTypeDef *hcan, uint32_t fifo, CAN_RxHeaderTypeDef *header,
                                       uint8_t data[])
{
  if (!Usable(hcan) || (fifo != CAN_RX_FIFO0)) {
    return HAL_ERROR;
  }
  const kvr_addr base = Base(hcan);
  // With no frame pending the call returns before touching `header` or `data`.
  if ((Read(base + CAN_RF0R) & CAN_RFR_FMP) == 0U) {
    return HAL_ERROR;
  }
  // The receive mailbox has the same register order as a transmit mailbox, so the CAN_TIR to
  // CAN_TDHR offsets serve here too.
  const kvr_addr fifo0 = base + CAN_RX_FIFO;
  const uint32_t rir = Read(fifo0 + CAN_TIR);
  const uint32_t rdtr = Read(fifo0 + CAN_TDTR);
  const bool ext = (rir & CAN_TIR_IDE) != 0U;
  header->IDE = ext ? CAN_ID_EXT : CAN_ID_STD;
  header->StdId = ext ? 0U : (rir >> CAN_TIR_STID_SHIFT);
  header->ExtId = ext ? (rir >> CAN_TIR_EXID_SHIFT) : 0U;
  header->RTR = ((rir & CAN_TIR_RTR) != 0U) ? CAN_RTR_REMOTE : CAN_RTR_DATA;
  header->DLC = rdtr & CAN_TDTR_DLC;
  header->FilterMatchIndex = (rdtr & CAN_RDTR_FMI) >> CAN_RDTR_FMI_SHIFT;
  header->Timestamp = rdtr >> CAN_RDTR_TIME_SHIFT;
  LePut32(&data[0], Read(fifo0 + CAN_TDLR));
  LePut32(&data[4], Read(fifo0 + CAN_TDHR));
  // Release follows the last read because the FIFO then presents its next frame in the same
  // registers. A plain store avoids writing back the full and overrun flags, which are cleared by
  // writing 1.
  Write(base + CAN_RF0R, CAN_RFR_RFOM); /* release the output mailbox */
  return HAL_OK;
}
