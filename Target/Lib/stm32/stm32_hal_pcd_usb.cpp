/* HAL PCD calls on the full-speed USB device controller with packet memory (STM32F1, STM32F3).
 * Polled: HAL_PCD_IRQHandler works off the bus reset, every completed transfer and the other
 * pending events, and calls the call-backs from inside. The endpoint registers' toggle and
 * write-0-to-clear bits, and the packet memory's half-word slots, sit behind the helpers of
 * the anonymous namespace below. */
#include "stm32_family.h"

/* Built for the families with this controller only, so that a build may take every source. */
#if KVR_STM32_USB_FS
#include "kvr_mem.h"
#include "stm32_hal_pcd.h"
#include "stm32_hal_pcd_ep.h"
#include "stm32_usb_regs.h"

using namespace stm32::usbfs;

namespace {
kvr_addr Reg(const PCD_HandleTypeDef *h, uint32_t offset) { return (kvr_addr)(h->Instance + offset); }
uint32_t ReadReg(const PCD_HandleTypeDef *h, uint32_t offset) { return MemRead32(Reg(h, offset)) & 0xFFFFU; }
void WriteReg(const PCD_HandleTypeDef *h, uint32_t offset, uint32_t value) { MemWrite32(Reg(h, offset), value & 0xFFFFU); }

uint32_t EpRead(const PCD_HandleTypeDef *h, uint8_t n) { return ReadReg(h, EPR(n)); }
void EpSetStatTx(const PCD_HandleTypeDef *h, uint8_t n, uint32_t stat);
void EpSetStatRx(const PCD_HandleTypeDef *h, uint8_t n, uint32_t stat);
void EpClearCtrRx(const PCD_HandleTypeDef *h, uint8_t n);
void EpClearCtrTx(const PCD_HandleTypeDef *h, uint8_t n);
void EpClearToggles(const PCD_HandleTypeDef *h, uint8_t n, uint32_t toggles);

/* The buffer descriptor table and the packet memory, by USB byte offset. */
uint32_t PmaRead16(uint32_t offset) { return MemRead32(PmaAddress(offset)) & 0xFFFFU; }
void PmaWrite16(uint32_t offset, uint32_t value) { MemWrite32(PmaAddress(offset), value & 0xFFFFU); }
uint32_t BtEntry(const PCD_HandleTypeDef *h, uint8_t n) { return (ReadReg(h, BTABLE) & ~7U) + BT_ENTRY_SIZE * n; }
void PmaCopyIn(uint32_t offset, const uint8_t *buf, uint32_t len);
void PmaCopyOut(uint32_t offset, uint8_t *buf, uint32_t len);

void StartInPacket(PCD_HandleTypeDef *h, PCD_EPTypeDef *ep);
void ArmOut(PCD_HandleTypeDef *h, PCD_EPTypeDef *ep);
void ServeTransfer(PCD_HandleTypeDef *h, uint8_t n);
} /* namespace */

HAL_StatusTypeDef HAL_PCD_Init(PCD_HandleTypeDef *hpcd)
{
  if ((hpcd == nullptr) || (hpcd->Instance == 0U)) {
    return HAL_ERROR;
  }
  hpcd->State = HAL_PCD_STATE_BUSY;
  HAL_PCD_MspInit(hpcd);
  PcdResetEndpoints(hpcd, EP_COUNT);
  /* Out of power-down, held in reset, then released with every event masked. */
  WriteReg(hpcd, CNTR, CNTR_FRES);
  WriteReg(hpcd, CNTR, 0U);
  WriteReg(hpcd, ISTR, 0U);
  WriteReg(hpcd, BTABLE, 0U);
  hpcd->USB_Address = 0U;
  hpcd->State = HAL_PCD_STATE_READY;
  return HAL_OK;
}

HAL_StatusTypeDef HAL_PCD_Start(PCD_HandleTypeDef *hpcd)
{
  WriteReg(hpcd, ISTR, 0U);
  WriteReg(hpcd, CNTR, CNTR_CTRM | CNTR_WKUPM | CNTR_SUSPM | CNTR_ERRM | CNTR_SOFM | CNTR_ESOFM | CNTR_RESETM);
  HAL_PCDEx_SetConnectionState(hpcd, 1U);
  return HAL_OK;
}

HAL_StatusTypeDef HAL_PCD_Stop(PCD_HandleTypeDef *hpcd)
{
  WriteReg(hpcd, CNTR, CNTR_FRES);
  WriteReg(hpcd, ISTR, 0U);
  WriteReg(hpcd, CNTR, CNTR_FRES | CNTR_PDWN);
  return HAL_OK;
}

/* This controller has no pull-up of its own: the board switches D+. */
HAL_StatusTypeDef HAL_PCD_DevConnect(PCD_HandleTypeDef *hpcd)
{
  HAL_PCDEx_SetConnectionState(hpcd, 1U);
  return HAL_OK;
}

HAL_StatusTypeDef HAL_PCD_DevDisconnect(PCD_HandleTypeDef *hpcd)
{
  HAL_PCDEx_SetConnectionState(hpcd, 0U);
  return HAL_OK;
}

HAL_StatusTypeDef HAL_PCD_SetAddress(PCD_HandleTypeDef *hpcd, uint8_t address)
{
  if (address == 0U) {
    WriteReg(hpcd, DADDR, DADDR_EF);
  }
  /* Any other address takes effect once the status stage of SET_ADDRESS has gone out. */
  hpcd->USB_Address = address & DADDR_ADD;
  return HAL_OK;
}

HAL_StatusTypeDef HAL_PCD_EP_Open(PCD_HandleTypeDef *hpcd, uint8_t ep_addr, uint16_t ep_mps, uint8_t ep_type)
{
  if (!PcdEpUsable(hpcd, ep_addr) || (ep_mps == 0U) || (ep_mps > 64U)) {
    return HAL_ERROR;
  }
  PCD_EPTypeDef *ep = PcdEp(hpcd, ep_addr);
  const uint8_t n = ep_addr & 0x0FU;
  static constexpr uint32_t kType[4] = {EPTYPE_CONTROL, EPTYPE_ISO, EPTYPE_BULK, EPTYPE_INTERRUPT};
  ep->maxpacket = ep_mps;
  ep->type = ep_type & 3U;
  ep->is_stall = 0U;
  ep->is_open = 1U;
  const uint32_t v = EpRead(hpcd, n);
  /* Address and type are plain bits; 1 into both CTR bits leaves them as they are. */
  WriteReg(hpcd, EPR(n), n | (kType[ep->type] << EP_TYPE_SHIFT) | (v & EP_KIND) | EP_CTR_RX | EP_CTR_TX);
  const uint32_t bt = BtEntry(hpcd, n);
  if (ep->is_in != 0U) {
    PmaWrite16(bt + BT_ADDR_TX, ep->pmaadress);
    PmaWrite16(bt + BT_COUNT_TX, 0U);
    EpClearToggles(hpcd, n, EP_DTOG_TX);
    EpSetStatTx(hpcd, n, EP_STAT_NAK);
  } else {
    PmaWrite16(bt + BT_ADDR_RX, ep->pmaadress);
    PmaWrite16(bt + BT_COUNT_RX, RxBufferCount(ep_mps));
    EpClearToggles(hpcd, n, EP_DTOG_RX);
    /* The control endpoint takes SETUP packets at once; a data endpoint waits for a buffer. */
    EpSetStatRx(hpcd, n, (ep->type == EP_TYPE_CTRL) ? EP_STAT_VALID : EP_STAT_NAK);
  }
  return HAL_OK;
}

HAL_StatusTypeDef HAL_PCD_EP_Close(PCD_HandleTypeDef *hpcd, uint8_t ep_addr)
{
  if (!PcdEpUsable(hpcd, ep_addr)) {
    return HAL_ERROR;
  }
  PCD_EPTypeDef *ep = PcdEp(hpcd, ep_addr);
  const uint8_t n = ep_addr & 0x0FU;
  ep->is_open = 0U;
  if (ep->is_in != 0U) {
    EpClearToggles(hpcd, n, EP_DTOG_TX);
    EpSetStatTx(hpcd, n, EP_STAT_DISABLED);
  } else {
    EpClearToggles(hpcd, n, EP_DTOG_RX);
    EpSetStatRx(hpcd, n, EP_STAT_DISABLED);
  }
  return HAL_OK;
}

HAL_StatusTypeDef HAL_PCD_EP_Transmit(PCD_HandleTypeDef *hpcd, uint8_t ep_addr, uint8_t *pBuf, uint32_t len)
{
  PCD_EPTypeDef *ep = PcdBeginTransfer(hpcd, (uint8_t)(ep_addr | 0x80U), pBuf, len);
  if (ep == nullptr) {
    return HAL_ERROR;
  }
  StartInPacket(hpcd, ep);
  return HAL_OK;
}

HAL_StatusTypeDef HAL_PCD_EP_Receive(PCD_HandleTypeDef *hpcd, uint8_t ep_addr, uint8_t *pBuf, uint32_t len)
{
  PCD_EPTypeDef *ep = PcdBeginTransfer(hpcd, (uint8_t)(ep_addr & 0x7FU), pBuf, len);
  if (ep == nullptr) {
    return HAL_ERROR;
  }
  ArmOut(hpcd, ep);
  return HAL_OK;
}

HAL_StatusTypeDef HAL_PCD_EP_SetStall(PCD_HandleTypeDef *hpcd, uint8_t ep_addr)
{
  if (!PcdEpUsable(hpcd, ep_addr)) {
    return HAL_ERROR;
  }
  PCD_EPTypeDef *ep = PcdEp(hpcd, ep_addr);
  ep->is_stall = 1U;
  if (ep->is_in != 0U) {
    EpSetStatTx(hpcd, ep->num, EP_STAT_STALL);
  } else {
    EpSetStatRx(hpcd, ep->num, EP_STAT_STALL);
  }
  return HAL_OK;
}

HAL_StatusTypeDef HAL_PCD_EP_ClrStall(PCD_HandleTypeDef *hpcd, uint8_t ep_addr)
{
  if (!PcdEpUsable(hpcd, ep_addr)) {
    return HAL_ERROR;
  }
  PCD_EPTypeDef *ep = PcdEp(hpcd, ep_addr);
  ep->is_stall = 0U;
  /* The data toggle starts again at DATA0 (USB 2.0, 9.4.5). */
  if (ep->is_in != 0U) {
    EpClearToggles(hpcd, ep->num, EP_DTOG_TX);
    EpSetStatTx(hpcd, ep->num, EP_STAT_NAK);
  } else {
    EpClearToggles(hpcd, ep->num, EP_DTOG_RX);
    EpSetStatRx(hpcd, ep->num, EP_STAT_VALID);
  }
  return HAL_OK;
}

HAL_StatusTypeDef HAL_PCDEx_PMAConfig(PCD_HandleTypeDef *hpcd, uint16_t ep_addr, uint16_t ep_kind, uint32_t pmaadress)
{
  /* Single-buffered only; a buffer must start on an even offset inside the packet memory. */
  if (!PcdEpUsable(hpcd, (uint8_t)ep_addr) || (ep_kind != PCD_SNG_BUF) || ((pmaadress & 1U) != 0U) ||
      (pmaadress + 64U > PMA_SIZE)) {
    return HAL_ERROR;
  }
  PcdEp(hpcd, (uint8_t)ep_addr)->pmaadress = (uint16_t)pmaadress;
  return HAL_OK;
}

void HAL_PCD_IRQHandler(PCD_HandleTypeDef *hpcd)
{
  uint32_t istr = ReadReg(hpcd, ISTR);
  if ((istr & ISTR_RESET) != 0U) {
    WriteReg(hpcd, ISTR, (uint32_t)~ISTR_RESET);
    HAL_PCD_ResetCallback(hpcd);
    (void)HAL_PCD_SetAddress(hpcd, 0U);
    istr = ReadReg(hpcd, ISTR);
  }
  /* Every completed transfer; each endpoint has at most one per direction waiting. */
  for (uint32_t i = 0U; ((istr & ISTR_CTR) != 0U) && (i < 2U * EP_COUNT); i++) {
    ServeTransfer(hpcd, (uint8_t)(istr & ISTR_EP_ID));
    istr = ReadReg(hpcd, ISTR);
  }
  if ((istr & ISTR_PMAOVR) != 0U) {
    WriteReg(hpcd, ISTR, (uint32_t)~ISTR_PMAOVR);
  }
  if ((istr & ISTR_ERR) != 0U) {
    WriteReg(hpcd, ISTR, (uint32_t)~ISTR_ERR);
  }
  if ((istr & ISTR_WKUP) != 0U) {
    WriteReg(hpcd, CNTR, ReadReg(hpcd, CNTR) & ~(CNTR_LP_MODE | CNTR_FSUSP));
    HAL_PCD_ResumeCallback(hpcd);
    WriteReg(hpcd, ISTR, (uint32_t)~ISTR_WKUP);
  }
  if ((istr & ISTR_SUSP) != 0U) {
    WriteReg(hpcd, CNTR, ReadReg(hpcd, CNTR) | CNTR_FSUSP);
    WriteReg(hpcd, ISTR, (uint32_t)~ISTR_SUSP);
    WriteReg(hpcd, CNTR, ReadReg(hpcd, CNTR) | CNTR_LP_MODE);
    HAL_PCD_SuspendCallback(hpcd);
  }
  if ((istr & ISTR_SOF) != 0U) {
    WriteReg(hpcd, ISTR, (uint32_t)~ISTR_SOF);
    HAL_PCD_SOFCallback(hpcd);
  }
  if ((istr & ISTR_ESOF) != 0U) {
    WriteReg(hpcd, ISTR, (uint32_t)~ISTR_ESOF);
  }
}

namespace {
/* Writes the STAT field so that it reads `stat`: its bits toggle where a 1 is written. */
void EpSetStatTx(const PCD_HandleTypeDef *h, uint8_t n, uint32_t stat)
{
  const uint32_t v = EpRead(h, n);
  WriteReg(h, EPR(n), (v & EP_PLAIN) | EP_CTR_RX | EP_CTR_TX | ((v & EP_STAT_TX) ^ (stat << EP_STAT_TX_SHIFT)));
}

void EpSetStatRx(const PCD_HandleTypeDef *h, uint8_t n, uint32_t stat)
{
  const uint32_t v = EpRead(h, n);
  WriteReg(h, EPR(n), (v & EP_PLAIN) | EP_CTR_RX | EP_CTR_TX | ((v & EP_STAT_RX) ^ (stat << EP_STAT_RX_SHIFT)));
}

/* CTR bits clear where a 0 is written: 1 into the other keeps it. */
void EpClearCtrRx(const PCD_HandleTypeDef *h, uint8_t n) { WriteReg(h, EPR(n), (EpRead(h, n) & EP_PLAIN) | EP_CTR_TX); }
void EpClearCtrTx(const PCD_HandleTypeDef *h, uint8_t n) { WriteReg(h, EPR(n), (EpRead(h, n) & EP_PLAIN) | EP_CTR_RX); }

/* Data toggles that read 1 are flipped back to 0. */
void EpClearToggles(const PCD_HandleTypeDef *h, uint8_t n, uint32_t toggles)
{
  const uint32_t v = EpRead(h, n);
  if ((v & toggles) != 0U) {
    WriteReg(h, EPR(n), (v & EP_PLAIN) | EP_CTR_RX | EP_CTR_TX | (v & toggles));
  }
}

void PmaCopyIn(uint32_t offset, const uint8_t *buf, uint32_t len)
{
  for (uint32_t i = 0U; i < len; i += 2U) {
    const uint32_t hi = (i + 1U < len) ? buf[i + 1U] : 0U;
    PmaWrite16(offset + i, buf[i] | (hi << 8));
  }
}

void PmaCopyOut(uint32_t offset, uint8_t *buf, uint32_t len)
{
  for (uint32_t i = 0U; i < len; i += 2U) {
    const uint32_t half = PmaRead16(offset + i);
    buf[i] = (uint8_t)half;
    if (i + 1U < len) {
      buf[i + 1U] = (uint8_t)(half >> 8);
    }
  }
}

/* The next packet of an IN transfer (a zero-length one when nothing is left). */
void StartInPacket(PCD_HandleTypeDef *h, PCD_EPTypeDef *ep)
{
  const uint32_t mps = (ep->maxpacket != 0U) ? ep->maxpacket : 64U;
  const uint32_t n = (ep->xfer_len < mps) ? ep->xfer_len : mps;
  if (n != 0U) {
    PmaCopyIn(ep->pmaadress, ep->xfer_buff, n);
  }
  PmaWrite16(BtEntry(h, ep->num) + BT_COUNT_TX, n);
  ep->xfer_buff = (ep->xfer_buff != nullptr) ? ep->xfer_buff + n : nullptr;
  ep->xfer_len -= n;
  ep->xfer_count += n;
  EpSetStatTx(h, ep->num, EP_STAT_VALID);
}

void ArmOut(PCD_HandleTypeDef *h, PCD_EPTypeDef *ep)
{
  const uint32_t mps = (ep->maxpacket != 0U) ? ep->maxpacket : 64U;
  PmaWrite16(BtEntry(h, ep->num) + BT_COUNT_RX, RxBufferCount(mps));
  EpSetStatRx(h, ep->num, EP_STAT_VALID);
}

void ServeTransfer(PCD_HandleTypeDef *h, uint8_t n)
{
  const uint32_t v = EpRead(h, n);
  if ((v & EP_CTR_RX) != 0U) {
    PCD_EPTypeDef *ep = &h->OUT_ep[n];
    const uint32_t mps = (ep->maxpacket != 0U) ? ep->maxpacket : 64U;
    uint32_t count = PmaRead16(BtEntry(h, n) + BT_COUNT_RX) & COUNT_RX_MASK;
    count = (count < mps) ? count : mps;
    if ((v & EP_SETUP) != 0U) {
      /* A SETUP packet is 8 bytes; anything else is not one and is dropped. */
      const bool valid = (count == 8U);
      if (valid) {
        PmaCopyOut(ep->pmaadress, reinterpret_cast<uint8_t *>(h->Setup), 8U);
      }
      EpClearCtrRx(h, n);
      if (valid) {
        HAL_PCD_SetupStageCallback(h);
      }
      return;
    }
    const uint32_t take = (count < ep->xfer_len) ? count : ep->xfer_len;
    if (take != 0U) {
      PmaCopyOut(ep->pmaadress, ep->xfer_buff, take);
      ep->xfer_buff += take;
    }
    ep->xfer_len -= take;
    ep->xfer_count += take;
    EpClearCtrRx(h, n);
    /* A short packet or a full buffer ends the transfer; otherwise the next packet is due. */
    if ((count < mps) || (ep->xfer_len == 0U)) {
      HAL_PCD_DataOutStageCallback(h, n);
    } else {
      ArmOut(h, ep);
    }
    return;
  }
  if ((v & EP_CTR_TX) != 0U) {
    PCD_EPTypeDef *ep = &h->IN_ep[n];
    EpClearCtrTx(h, n);
    if ((n == 0U) && (h->USB_Address != 0U)) {
      WriteReg(h, DADDR, h->USB_Address | DADDR_EF);
      h->USB_Address = 0U;
    }
    if (ep->xfer_len != 0U) {
      StartInPacket(h, ep);
    } else {
      HAL_PCD_DataInStageCallback(h, n);
    }
  }
}
} /* namespace */
#endif
