// Host implementation of the HAL CAN calls on the simulated bxCAN controllers.
#include "host_bxcan.h"

#include <map>

namespace host::stm32 {
namespace {
constexpr kvr_int32u kBanks = 28U;

struct FilterBank {
  bool active = false;
  bool mask_mode_32 = false;
  kvr_int32u fifo = 0U;
  kvr_int32u id = 0U;
  kvr_int32u mask = 0U;
};

// Both controllers share one set of banks, so a filter call through either handle changes the
// state that BusFrame reads for both.
struct Shared {
  std::map<kvr_addr, BxCanSim> controllers;
  std::array<FilterBank, kBanks> banks{};
  kvr_int32u slave_start = 14U;
};

Shared &S()
{
  static Shared s;
  return s;
}

kvr_addr AddrOf(CAN_TypeDef *can) { return static_cast<kvr_addr>(reinterpret_cast<std::uintptr_t>(can)); }
BxCanSim &Of(CAN_HandleTypeDef *h) { return BxCan(AddrOf(h->Instance)); }

// The frame's identifier in the receive-identifier register layout.
kvr_int32u RirOf(const CanFrame &f)
{
  // Standard identifier 0x123 becomes 0x24600000, and extended identifier 0x123 becomes 0x91C, its
  // bit 2 marking the extended form.
  const kvr_int32u rtr = f.rtr ? 0x2U : 0U;
  return f.ext ? ((f.id << 3) | 0x4U | rtr) : ((f.id << 21) | rtr);
}

bool BankBelongsTo(kvr_addr base, kvr_int32u bank)
{
  return (base == CAN2_BASE) ? (bank >= S().slave_start) : (bank < S().slave_start);
}

// Sends what the bus takes: every pending frame when a node acknowledges; without one, a
// controller without retransmission gives each frame up after one attempt.
void RunBus(BxCanSim &c)
{
  // Mailboxes go out in index order, whatever their identifiers. With `ack` false and
  // retransmission on, neither branch runs and the frame waits for AckArrives or the next send.
  for (auto &m : c.mailbox) {
    if (!m.pending) continue;
    if (c.ack) {
      c.sent.push_back(m.frame);
      if (c.bus_out) c.bus_out(m.frame);
      m.pending = false;
    } else if (c.init.AutoRetransmission == DISABLE) {
      c.failed.push_back(m.frame);
      m.pending = false;
    }
  }
}
}  // namespace

BxCanSim &BxCan(kvr_addr base) { return S().controllers[base]; }

void ResetBxCans()
{
  // Also puts the slave start bank back to 14; references obtained from BxCan are invalid
  // afterwards.
  S() = Shared{};
}

void ConnectBxCan(kvr_addr base, CanUdpLink *link)
{
  BxCanSim &c = BxCan(base);
  c.bus_in = [link](CanFrame *f) { return link->Receive(f); };
  c.bus_out = [link](const CanFrame &f) { link->Send(f); };
}

void BxCanSim::BusFrame(const CanFrame &frame)
{
  if (!started) return;
  // The model does not hold its own address, so the map is searched for this object; CAN2 needs it
  // to get the upper banks.
  kvr_addr base = 0U;
  for (auto &[b, c] : S().controllers) {
    if (&c == this) base = b;
  }
  const kvr_int32u rir = RirOf(frame);
  for (kvr_int32u n = 0U; n < kBanks; n++) {
    const FilterBank &bank = S().banks[n];
    // Only active 32-bit mask banks on FIFO 0 can let a frame in; the first match ends the search,
    // so a frame is queued once.
    if (!bank.active || !bank.mask_mode_32 || bank.fifo != 0U || !BankBelongsTo(base, n)) continue;
    // Mask bits of 0 are ignored: mask 0 accepts every frame, while 0xFFE00000 compares just the
    // top 11 bits, where a standard identifier sits.
    if ((rir & bank.mask) == (bank.id & bank.mask)) {
      PushFifo0(frame);
      return;
    }
  }
}

void BxCanSim::PushFifo0(const CanFrame &frame)
{
  if (fifo0.size() == 3U) {
    fifo0.back() = frame;  // not locked: the newest replaces the last one held
    fifo0_overruns++;
    return;
  }
  fifo0.push_back(frame);
}

void BxCanSim::AckArrives()
{
  ack = true;
  RunBus(*this);
}

}  // namespace host::stm32

using host::stm32::BxCanSim;
using host::stm32::CanFrame;

HAL_StatusTypeDef HAL_CAN_Init(CAN_HandleTypeDef *hcan)
{
  if (hcan == nullptr || hcan->Instance == nullptr) return HAL_ERROR;
  BxCanSim &c = host::stm32::Of(hcan);
  c.init = hcan->Init;
  c.init_calls++;
  // A new initialisation takes the controller off the bus until HAL_CAN_Start; queued frames and
  // filter banks stay.
  c.started = false;
  hcan->State = HAL_CAN_STATE_READY;
  hcan->ErrorCode = 0U;
  return HAL_OK;
}

HAL_StatusTypeDef HAL_CAN_ConfigFilter(CAN_HandleTypeDef *hcan, const CAN_FilterTypeDef *filter)
{
  if (hcan->State != HAL_CAN_STATE_READY && hcan->State != HAL_CAN_STATE_LISTENING) return HAL_ERROR;
  if (filter->FilterBank >= host::stm32::kBanks) return HAL_ERROR;
  host::stm32::Of(hcan).filter_calls.push_back(*filter);
  auto &s = host::stm32::S();
  // The split is common to both controllers, so the last call through either handle decides it.
  s.slave_start = filter->SlaveStartFilterBank;
  auto &bank = s.banks[filter->FilterBank];
  // The halves join into the layout of RirOf: high 0x2460 and low 0 give 0x24600000, standard
  // identifier 0x123.
  bank.id = (filter->FilterIdHigh << 16) | (filter->FilterIdLow & 0xFFFFU);
  bank.mask = (filter->FilterMaskIdHigh << 16) | (filter->FilterMaskIdLow & 0xFFFFU);
  bank.mask_mode_32 = filter->FilterMode == CAN_FILTERMODE_IDMASK && filter->FilterScale == CAN_FILTERSCALE_32BIT;
  bank.fifo = filter->FilterFIFOAssignment;
  bank.active = filter->FilterActivation == CAN_FILTER_ENABLE;
  return HAL_OK;
}

HAL_StatusTypeDef HAL_CAN_Start(CAN_HandleTypeDef *hcan)
{
  if (hcan->State != HAL_CAN_STATE_READY) return HAL_ERROR;
  host::stm32::Of(hcan).started = true;
  hcan->State = HAL_CAN_STATE_LISTENING;
  return HAL_OK;
}

HAL_StatusTypeDef HAL_CAN_AddTxMessage(CAN_HandleTypeDef *hcan, const CAN_TxHeaderTypeDef *header,
                                       const uint8_t data[], uint32_t *mailbox)
{
  if (hcan->State != HAL_CAN_STATE_LISTENING) return HAL_ERROR;
  BxCanSim &c = host::stm32::Of(hcan);
  // The lowest free mailbox takes the frame; with all three pending the call fails and nothing is
  // stored.
  for (std::size_t m = 0; m < c.mailbox.size(); m++) {
    if (c.mailbox[m].pending) continue;
    CanFrame f;
    f.ext = header->IDE == CAN_ID_EXT;
    f.id = f.ext ? (header->ExtId & 0x1FFFFFFFU) : (header->StdId & 0x7FFU);
    f.rtr = header->RTR == CAN_RTR_REMOTE;
    f.dlc = static_cast<kvr_int8u>(header->DLC & 0xFU);
    for (std::size_t i = 0; i < 8; i++) f.data[i] = data[i];  // the chip's mailbox takes all eight
    c.mailbox[m] = {true, f};
    *mailbox = 1U << m;
    // With an acknowledging node the frame is sent before this call returns, so its mailbox is
    // already free again.
    host::stm32::RunBus(c);
    return HAL_OK;
  }
  return HAL_ERROR;
}

uint32_t HAL_CAN_IsTxMessagePending(CAN_HandleTypeDef *hcan, uint32_t mailboxes)
{
  const BxCanSim &c = host::stm32::Of(hcan);
  uint32_t pending = 0U;
  for (std::size_t m = 0; m < c.mailbox.size(); m++) {
    if (((mailboxes >> m) & 1U) != 0U && c.mailbox[m].pending) pending = 1U;
  }
  return pending;
}

HAL_StatusTypeDef HAL_CAN_GetRxMessage(CAN_HandleTypeDef *hcan, uint32_t fifo, CAN_RxHeaderTypeDef *header,
                                       uint8_t data[])
{
  BxCanSim &c = host::stm32::Of(hcan);
  CanFrame outside;
  // An empty FIFO asks the outside bus for one frame, which still has to pass the filters; if they
  // refuse it, the call returns HAL_ERROR.
  if (c.fifo0.empty() && c.bus_in && c.bus_in(&outside)) c.BusFrame(outside);
  if (hcan->State != HAL_CAN_STATE_LISTENING || fifo != CAN_RX_FIFO0 || c.fifo0.empty()) return HAL_ERROR;
  const CanFrame f = c.fifo0.front();
  c.fifo0.pop_front();
  header->IDE = f.ext ? CAN_ID_EXT : CAN_ID_STD;
  header->StdId = f.ext ? 0U : f.id;
  header->ExtId = f.ext ? f.id : 0U;
  header->RTR = f.rtr ? CAN_RTR_REMOTE : CAN_RTR_DATA;
  header->DLC = f.dlc;
  header->Timestamp = 0U;
  header->FilterMatchIndex = 0U;
  // All eight bytes are written whatever the DLC, so `data` needs room for eight.
  for (std::size_t i = 0; i < 8; i++) data[i] = f.data[i];
  return HAL_OK;
}
