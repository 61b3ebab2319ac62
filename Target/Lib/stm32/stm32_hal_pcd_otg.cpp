/* HAL PCD calls on the USB OTG full-speed core in device mode (STM32F4, STM32F7), without DMA.
 * Polled: HAL_PCD_IRQHandler works off every pending, unmasked core event and calls the
 * call-backs from inside. Received packets are popped from the shared receive FIFO; IN data
 * is pushed into the endpoint's transmit FIFO when the core reports room for it. Waits for
 * the core are bounded by HAL_GetTick. */
#include "stm32_family.h"

/* Built for the families with this core only, so that a build may take every source. */
#if KVR_STM32_USB_OTG
#include "kvr_mem.h"
#include "stm32_hal_pcd.h"
#include "stm32_hal_pcd_ep.h"
#include "stm32_otg_regs.h"

using namespace stm32::otg;

namespace {
// Chosen at compile time: the endpoint count, the FIFO memory in words and the way VBUS sensing is
// switched off come from this record.
constexpr tOtgFsChip kChip = (KVR_STM32_FAMILY == KVR_STM32_F7) ? kOtgFsF7 : kOtgFsF4;
// Bounds one wait, not one call. HAL_PCD_Init makes seven waits in a row, so a core that never
// answers holds it for about 1.4 s.
constexpr uint32_t kWaitMs = 200U;
constexpr uint32_t kTrdtFullSpeed = 6U; /* turnaround for an AHB clock of 32 MHz or more */

kvr_addr Reg(const PCD_HandleTypeDef *h, uint32_t offset) { return (kvr_addr)(h->Instance + offset); }
uint32_t Read(const PCD_HandleTypeDef *h, uint32_t offset) { return MemRead32(Reg(h, offset)); }
void Write(const PCD_HandleTypeDef *h, uint32_t offset, uint32_t value) { MemWrite32(Reg(h, offset), value); }
// `clear` is applied before `set`, so a bit named in both ends up set. Not for registers whose
// flags clear on writing 1: the read-back would acknowledge whatever is pending there, which is
// why those are written with Write.
void Modify(const PCD_HandleTypeDef *h, uint32_t offset, uint32_t clear, uint32_t set)
{
  Write(h, offset, (Read(h, offset) & ~clear) | set);
}
/* Waits until the bits in `mask` read `value`; false after the time-out. */
bool WaitBits(const PCD_HandleTypeDef *h, uint32_t offset, uint32_t mask, uint32_t value)
{
  // The unsigned difference survives a tick overflow: from 0xFFFFFFF0 to 0x10 it gives 32. The
  // tick has to keep advancing during the wait, or the time-out never comes.
  const uint32_t start = HAL_GetTick();
  while ((Read(h, offset) & mask) != value) {
    if ((uint32_t)(HAL_GetTick() - start) > kWaitMs) {
      return false;
    }
  }
  return true;
}
bool FlushTxFifo(const PCD_HandleTypeDef *h, uint32_t fifo);
bool FlushRxFifo(const PCD_HandleTypeDef *h);

// An endpoint that has not been opened has no packet size yet; 64 stands in, which also keeps
// StartIn and StartOut from dividing by zero.
uint32_t Mps(const PCD_EPTypeDef *ep) { return (ep->maxpacket != 0U) ? ep->maxpacket : 64U; }
void Ep0OutStart(const PCD_HandleTypeDef *h);
void StartIn(PCD_HandleTypeDef *h, PCD_EPTypeDef *ep);
void StartOut(PCD_HandleTypeDef *h, PCD_EPTypeDef *ep);
void FillTxFifo(PCD_HandleTypeDef *h, uint8_t n);
void PopReceived(PCD_HandleTypeDef *h);
void ServeOutEndpoints(PCD_HandleTypeDef *h);
void ServeInEndpoints(PCD_HandleTypeDef *h);
void BusReset(PCD_HandleTypeDef *h);
} /* namespace */

// Runs through all steps even when a wait times out and reports the failure at the end. The FIFO
// sizes and the endpoints are set by later calls, and the device stays detached until
// HAL_PCD_Start.
HAL_StatusTypeDef HAL_PCD_Init(PCD_HandleTypeDef *hpcd)
{
  if ((hpcd == nullptr) || (hpcd->Instance == 0U)) {
    return HAL_ERROR;
  }
  hpcd->State = HAL_PCD_STATE_BUSY;
  // The board's hook comes before the first register access, because the core needs its clock to
  // answer.
  HAL_PCD_MspInit(hpcd);
  PcdResetEndpoints(hpcd, kChip.endpoints);
  /* Core on the embedded PHY, reset, transceiver on, forced into device mode. */
  Modify(hpcd, GAHBCFG, GAHBCFG_GINT, 0U);
  // The PHY is selected before the soft reset below, since the core has to be reset after that
  // choice.
  Modify(hpcd, GUSBCFG, 0U, GUSBCFG_PHYSEL);
  bool ok = WaitBits(hpcd, GRSTCTL, GRSTCTL_AHBIDL, GRSTCTL_AHBIDL);
  Modify(hpcd, GRSTCTL, 0U, GRSTCTL_CSRST);
  // The wait stands left of `&& ok` so that it still runs after an earlier failure; the other way
  // round, a false `ok` would skip it.
  ok = WaitBits(hpcd, GRSTCTL, GRSTCTL_CSRST, 0U) && ok;
  Modify(hpcd, GCCFG, 0U, GCCFG_PWRDWN);
  Modify(hpcd, GUSBCFG, GUSBCFG_FHMOD | GUSBCFG_FDMOD, GUSBCFG_FDMOD);
  // The forced mode takes some milliseconds to settle; CMOD reads 0 once the core is a device, and
  // the device registers are written after that.
  ok = WaitBits(hpcd, GINTSTS, GINT_CMOD, 0U) && ok;
  // HAL_PCDEx_SetTxFiFo adds up the depths of the lower FIFOs, so a FIFO nobody sizes must count
  // as 0. FIFO 0 has a register of its own and is not touched here.
  for (uint32_t i = 1U; i < 16U; i++) {
    Write(hpcd, DIEPTXF(i), 0U);
  }
  /* No VBUS sensing: the device counts as powered whenever it runs. Detached until started. */
  Modify(hpcd, DCTL, 0U, DCTL_SDIS);
  // Both branches make the core take the bus voltage as present: one by overriding the
  // session-valid signal, the other by a bit that turns sensing off.
  if (kChip.vbus_by_override) {
    Modify(hpcd, GCCFG, GCCFG_VBDEN, 0U);
    Modify(hpcd, GOTGCTL, 0U, GOTGCTL_BVALOEN | GOTGCTL_BVALOVAL);
  } else {
    Modify(hpcd, GCCFG, GCCFG_VBUSASEN | GCCFG_VBUSBSEN, GCCFG_NOVBUSSENS);
  }
  Write(hpcd, PCGCCTL, 0U);
  Modify(hpcd, DCFG, DCFG_DSPD, DCFG_DSPD_FULL);
  ok = FlushTxFifo(hpcd, GRSTCTL_TXFNUM_ALL) && ok;
  ok = FlushRxFifo(hpcd) && ok;
  Write(hpcd, DIEPMSK, 0U);
  Write(hpcd, DOEPMSK, 0U);
  Write(hpcd, DAINTMSK, 0U);
  for (uint32_t i = 0U; i < kChip.endpoints; i++) {
    // An endpoint still enabled from earlier use is shut down by a disable request together with
    // NAK; writing 0 would not stop it. An idle one is simply zeroed.
    Write(hpcd, DIEPCTL(i), ((Read(hpcd, DIEPCTL(i)) & EPCTL_EPENA) != 0U) ? (EPCTL_EPDIS | EPCTL_SNAK) : 0U);
    Write(hpcd, DIEPTSIZ(i), 0U);
    Write(hpcd, DIEPINT(i), EPINT_ALL);
    Write(hpcd, DOEPCTL(i), ((Read(hpcd, DOEPCTL(i)) & EPCTL_EPENA) != 0U) ? (EPCTL_EPDIS | EPCTL_SNAK) : 0U);
    Write(hpcd, DOEPTSIZ(i), 0U);
    Write(hpcd, DOEPINT(i), EPINT_ALL);
  }
  Write(hpcd, DIEPEMPMSK, 0U);
  Write(hpcd, GINTMSK, 0U);
  // Flags clear where a 1 is written. Old events go before the mask below opens, or the first poll
  // would serve them.
  Write(hpcd, GINTSTS, 0xBFFFFFFFU);
  // HAL_PCD_IRQHandler ANDs the status with this mask, so it also decides what a poll sees. The
  // endpoint events pass further masks, which stay 0 until BusReset.
  Write(hpcd, GINTMSK, GINT_RXFLVL | GINT_USBSUSP | GINT_USBRST | GINT_ENUMDNE | GINT_IEPINT | GINT_OEPINT |
                           GINT_IISOIXFR | GINT_IISOOXFR | GINT_WKUINT | ((hpcd->Init.Sof_enable != 0U) ? GINT_SOF : 0U));
  hpcd->USB_Address = 0U;
  hpcd->State = ok ? HAL_PCD_STATE_READY : HAL_PCD_STATE_ERROR;
  return ok ? HAL_OK : HAL_ERROR;
}

// Needs a handle that went through HAL_PCD_Init. Attaching comes last, because the host may reset
// the bus as soon as it sees the device.
HAL_StatusTypeDef HAL_PCD_Start(PCD_HandleTypeDef *hpcd)
{
  Modify(hpcd, PCGCCTL, PCGCCTL_STOPCLK | PCGCCTL_GATECLK, 0U);
  Modify(hpcd, GAHBCFG, 0U, GAHBCFG_GINT);
  Modify(hpcd, DCTL, DCTL_SDIS, 0U);
  return HAL_OK;
}

// GINTMSK keeps its value, so HAL_PCD_Start can follow without another init; the endpoint masks
// cleared here open again in BusReset.
HAL_StatusTypeDef HAL_PCD_Stop(PCD_HandleTypeDef *hpcd)
{
  Modify(hpcd, GAHBCFG, GAHBCFG_GINT, 0U);
  for (uint32_t i = 0U; i < kChip.endpoints; i++) {
    Write(hpcd, DIEPINT(i), EPINT_ALL);
    Write(hpcd, DOEPINT(i), EPINT_ALL);
  }
  Write(hpcd, DIEPMSK, 0U);
  Write(hpcd, DOEPMSK, 0U);
  Write(hpcd, DAINTMSK, 0U);
  (void)FlushTxFifo(hpcd, GRSTCTL_TXFNUM_ALL);
  (void)FlushRxFifo(hpcd);
  Modify(hpcd, DCTL, 0U, DCTL_SDIS);
  return HAL_OK;
}

HAL_StatusTypeDef HAL_PCD_DevConnect(PCD_HandleTypeDef *hpcd)
{
  Modify(hpcd, PCGCCTL, PCGCCTL_STOPCLK | PCGCCTL_GATECLK, 0U);
  Modify(hpcd, DCTL, DCTL_SDIS, 0U);
  return HAL_OK;
}

// Detaches and nothing more: masks, FIFOs and endpoint records stay as they are, and
// HAL_PCD_DevConnect attaches again.
HAL_StatusTypeDef HAL_PCD_DevDisconnect(PCD_HandleTypeDef *hpcd)
{
  Modify(hpcd, DCTL, 0U, DCTL_SDIS);
  return HAL_OK;
}

/* The core answers the status stage of SET_ADDRESS on the old address by itself. */
HAL_StatusTypeDef HAL_PCD_SetAddress(PCD_HandleTypeDef *hpcd, uint8_t address)
{
  // Written at once, so this may be called before the status stage. An address too large for the
  // field loses its upper bits instead of spilling into neighbouring settings.
  Modify(hpcd, DCFG, DCFG_DAD, ((uint32_t)address << DCFG_DAD_SHIFT) & DCFG_DAD);
  return HAL_OK;
}

// Sets the endpoint up but moves no data; Transmit or Receive does that. Packet sizes of 0 or
// above 64 are refused for every type, isochronous included.
HAL_StatusTypeDef HAL_PCD_EP_Open(PCD_HandleTypeDef *hpcd, uint8_t ep_addr, uint16_t ep_mps, uint8_t ep_type)
{
  if (!PcdEpUsable(hpcd, ep_addr) || (ep_mps == 0U) || (ep_mps > 64U)) {
    return HAL_ERROR;
  }
  PCD_EPTypeDef *ep = PcdEp(hpcd, ep_addr);
  const uint32_t n = ep_addr & 0x0FU;
  ep->maxpacket = ep_mps;
  ep->type = ep_type & 3U;
  ep->is_stall = 0U;
  ep->is_open = 1U;
  /* Endpoint 0 encodes its largest packet (0 = 64 bytes); the others give it in bytes. */
  const uint32_t mpsiz = (n == 0U) ? 0U : ep_mps;
  // Endpoints other than 0 start with data toggle DATA0, as the host expects after configuring
  // them.
  const uint32_t ctl = mpsiz | ((uint32_t)ep->type << EPCTL_EPTYP_SHIFT) | EPCTL_USBAEP | ((n != 0U) ? EPCTL_SD0PID : 0U);
  if (ep->is_in != 0U) {
    // DAINTMSK holds the IN endpoints in its lower half and the OUT endpoints from DAINT_OUT_SHIFT
    // up, so both directions of one number are masked separately.
    Modify(hpcd, DAINTMSK, 0U, 1U << n);
    // An endpoint already active keeps its size and type in the core, although the record above
    // has taken the new ones. Close it first to change them: HAL_PCD_EP_Close clears USBAEP.
    if ((Read(hpcd, DIEPCTL(n)) & EPCTL_USBAEP) == 0U) {
      // IN endpoint n is tied to transmit FIFO n. FillTxFifo, the flush in HAL_PCD_EP_Close and
      // HAL_PCDEx_SetTxFiFo rely on this pairing.
      Modify(hpcd, DIEPCTL(n), EPCTL_MPSIZ | EPCTL_EPTYP | EPCTL_TXFNUM, ctl | (n << EPCTL_TXFNUM_SHIFT));
    }
  } else {
    Modify(hpcd, DAINTMSK, 0U, 1U << (DAINT_OUT_SHIFT + n));
    if ((Read(hpcd, DOEPCTL(n)) & EPCTL_USBAEP) == 0U) {
      Modify(hpcd, DOEPCTL(n), EPCTL_MPSIZ | EPCTL_EPTYP, ctl);
    }
  }
  return HAL_OK;
}

HAL_StatusTypeDef HAL_PCD_EP_Close(PCD_HandleTypeDef *hpcd, uint8_t ep_addr)
{
  if (!PcdEpUsable(hpcd, ep_addr)) {
    return HAL_ERROR;
  }
  PCD_EPTypeDef *ep = PcdEp(hpcd, ep_addr);
  const uint32_t n = ep_addr & 0x0FU;
  ep->is_open = 0U;
  const uint32_t ctl = (ep->is_in != 0U) ? DIEPCTL(n) : DOEPCTL(n);
  // A transfer still armed is told to stop before the endpoint is deactivated.
  if ((Read(hpcd, ctl) & EPCTL_EPENA) != 0U) {
    Modify(hpcd, ctl, 0U, EPCTL_SNAK | EPCTL_EPDIS);
  }
  Modify(hpcd, DAINTMSK, 1U << (((ep->is_in != 0U) ? 0U : DAINT_OUT_SHIFT) + n), 0U);
  Modify(hpcd, ctl, EPCTL_USBAEP | EPCTL_MPSIZ | EPCTL_TXFNUM | EPCTL_EPTYP, 0U);
  if (ep->is_in != 0U) {
    // Without this, the empty-FIFO event would go on asking for data for a closed endpoint.
    Modify(hpcd, DIEPEMPMSK, 1U << n, 0U);
    (void)FlushTxFifo(hpcd, n);
  }
  return HAL_OK;
}

// Only arms the transfer. FillTxFifo reads the buffer during later polls, so it must stay valid
// and unchanged until HAL_PCD_DataInStageCallback. The direction bit of `ep_addr` is forced to IN.
HAL_StatusTypeDef HAL_PCD_EP_Transmit(PCD_HandleTypeDef *hpcd, uint8_t ep_addr, uint8_t *pBuf, uint32_t len)
{
  PCD_EPTypeDef *ep = PcdBeginTransfer(hpcd, (uint8_t)(ep_addr | 0x80U), pBuf, len);
  if (ep == nullptr) {
    return HAL_ERROR;
  }
  /* Endpoint 0 sends one packet per call: its transfer size field holds no more. */
  if ((ep->num == 0U) && (ep->xfer_len > Mps(ep))) {
    // With 64-byte packets a 100-byte reply goes out as 64 bytes here; the caller sends the other
    // 36 with a further call after the data-in call-back.
    ep->xfer_len = Mps(ep);
    ep->xfer_size = Mps(ep);
  }
  StartIn(hpcd, ep);
  return HAL_OK;
}

// Arms the endpoint and returns. PopReceived fills the buffer during later polls, and
// HAL_PCD_DataOutStageCallback tells the end; xfer_count then holds the number of bytes stored.
HAL_StatusTypeDef HAL_PCD_EP_Receive(PCD_HandleTypeDef *hpcd, uint8_t ep_addr, uint8_t *pBuf, uint32_t len)
{
  PCD_EPTypeDef *ep = PcdBeginTransfer(hpcd, (uint8_t)(ep_addr & 0x7FU), pBuf, len);
  if (ep == nullptr) {
    return HAL_ERROR;
  }
  StartOut(hpcd, ep);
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
    // EPENA and EPDIS act when written as 1, so they are masked out of the value read. EPDIS goes
    // back in only if a packet was armed, to withdraw it in favour of the STALL.
    const uint32_t ctl = Read(hpcd, DIEPCTL(ep->num));
    Write(hpcd, DIEPCTL(ep->num), (ctl & ~(EPCTL_EPDIS | EPCTL_EPENA)) | EPCTL_STALL |
                                      (((ctl & EPCTL_EPENA) != 0U) ? (EPCTL_EPDIS | EPCTL_SNAK) : 0U));
  } else {
    Modify(hpcd, DOEPCTL(ep->num), EPCTL_EPENA | EPCTL_EPDIS, EPCTL_STALL);
  }
  // The host recovers a stalled control endpoint with a new SETUP, so room for one is prepared at
  // once.
  if (ep->num == 0U) {
    Ep0OutStart(hpcd);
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
  const uint32_t ctl = (ep->is_in != 0U) ? DIEPCTL(ep->num) : DOEPCTL(ep->num);
  // Only bulk and interrupt endpoints get the toggle reset; on an isochronous endpoint the same
  // bit selects the frame parity.
  const bool data_ep = (ep->type == EP_TYPE_BULK) || (ep->type == EP_TYPE_INTR);
  // EPENA is written as 0, so this arms nothing: the next transfer needs its own Transmit or
  // Receive call.
  Modify(hpcd, ctl, EPCTL_STALL | EPCTL_EPENA | EPCTL_EPDIS, data_ep ? EPCTL_SD0PID : 0U);
  return HAL_OK;
}

// The size is in 32-bit words. Call this before HAL_PCDEx_SetTxFiFo, which places the transmit
// FIFOs behind it; a later change would not move them.
HAL_StatusTypeDef HAL_PCDEx_SetRxFiFo(PCD_HandleTypeDef *hpcd, uint16_t size)
{
  Write(hpcd, GRXFSIZ, size);
  return HAL_OK;
}

/* Transmit FIFOs follow the receive FIFO in the order of their numbers. */
HAL_StatusTypeDef HAL_PCDEx_SetTxFiFo(PCD_HandleTypeDef *hpcd, uint8_t fifo, uint16_t size)
{
  if (fifo >= kChip.endpoints) {
    return HAL_ERROR;
  }
  // With 128 words for reception, 64 for FIFO 0 and 32 for FIFO 1, FIFO 2 starts at word 224. The
  // lower FIFOs must therefore be sized first, in ascending order.
  uint32_t start = Read(hpcd, GRXFSIZ) & 0xFFFFU;
  if (fifo == 0U) {
    Write(hpcd, DIEPTXF0, ((uint32_t)size << TXF_DEPTH_SHIFT) | start);
    return HAL_OK;
  }
  start += Read(hpcd, DIEPTXF0) >> TXF_DEPTH_SHIFT;
  for (uint32_t i = 1U; i < fifo; i++) {
    start += Read(hpcd, DIEPTXF(i)) >> TXF_DEPTH_SHIFT;
  }
  if (start + size > kChip.fifo_words) {
    return HAL_ERROR;
  }
  Write(hpcd, DIEPTXF(fifo), ((uint32_t)size << TXF_DEPTH_SHIFT) | start);
  return HAL_OK;
}

// Call it often from the main loop or from the interrupt. The call-backs run inside it and may
// start the next transfer themselves.
void HAL_PCD_IRQHandler(PCD_HandleTypeDef *hpcd)
{
  // CMOD set means host mode, in which the device events below have no meaning.
  if ((Read(hpcd, GINTSTS) & GINT_CMOD) != 0U) {
    return;
  }
  /* Every pending event, each at most a few times: a packet arriving meanwhile waits for the
   * next poll instead of keeping this one busy. */
  for (uint32_t round = 0U; round < 8U; round++) {
    const uint32_t gint = Read(hpcd, GINTSTS) & Read(hpcd, GINTMSK);
    if (gint == 0U) {
      return;
    }
    if ((gint & GINT_MMIS) != 0U) {
      Write(hpcd, GINTSTS, GINT_MMIS);
    }
    // Reset and end of enumeration come first in a round, so that endpoint work seen together with
    // them meets an endpoint 0 already set up.
    if ((gint & GINT_USBRST) != 0U) {
      BusReset(hpcd);
      Write(hpcd, GINTSTS, GINT_USBRST);
    }
    if ((gint & GINT_ENUMDNE) != 0U) {
      Modify(hpcd, DIEPCTL(0), EPCTL_MPSIZ_EP0, 0U);
      Modify(hpcd, DCTL, 0U, DCTL_CGINAK);
      Modify(hpcd, GUSBCFG, GUSBCFG_TRDT, kTrdtFullSpeed << GUSBCFG_TRDT_SHIFT);
      // The reset is reported here rather than at USBRST: by now the speed is settled and BusReset
      // has prepared endpoint 0.
      HAL_PCD_ResetCallback(hpcd);
      Write(hpcd, GINTSTS, GINT_ENUMDNE);
    }
    // Takes one FIFO entry per round. The core raises "transfer complete" and "SETUP done" after
    // their own status entries are popped, so one packet takes several rounds to reach its
    // call-back. The flag drops by itself when the FIFO is empty.
    if ((gint & GINT_RXFLVL) != 0U) {
      PopReceived(hpcd);
    }
    if ((gint & GINT_OEPINT) != 0U) {
      ServeOutEndpoints(hpcd);
    }
    if ((gint & GINT_IEPINT) != 0U) {
      ServeInEndpoints(hpcd);
    }
    if ((gint & GINT_WKUINT) != 0U) {
      Modify(hpcd, DCTL, DCTL_RWUSIG, 0U);
      HAL_PCD_ResumeCallback(hpcd);
      Write(hpcd, GINTSTS, GINT_WKUINT);
    }
    if ((gint & GINT_USBSUSP) != 0U) {
      // The bus may have woken again since the event was raised; the call-back runs only if it is
      // still suspended.
      if ((Read(hpcd, DSTS) & DSTS_SUSPSTS) != 0U) {
        HAL_PCD_SuspendCallback(hpcd);
      }
      Write(hpcd, GINTSTS, GINT_USBSUSP);
    }
    if ((gint & GINT_SOF) != 0U) {
      Write(hpcd, GINTSTS, GINT_SOF);
      HAL_PCD_SOFCallback(hpcd);
    }
    if ((gint & GINT_IISOIXFR) != 0U) {
      Write(hpcd, GINTSTS, GINT_IISOIXFR);
      // The event does not name an endpoint; the 0 is a filler, not endpoint 0.
      HAL_PCD_ISOINIncompleteCallback(hpcd, 0U);
    }
    if ((gint & GINT_IISOOXFR) != 0U) {
      Write(hpcd, GINTSTS, GINT_IISOOXFR);
      HAL_PCD_ISOOUTIncompleteCallback(hpcd, 0U);
    }
    if ((gint & GINT_SRQINT) != 0U) {
      Write(hpcd, GINTSTS, GINT_SRQINT);
      HAL_PCD_ConnectCallback(hpcd);
    }
    if ((gint & GINT_OTGINT) != 0U) {
      const uint32_t otg = Read(hpcd, GOTGINT);
      if ((otg & GOTGINT_SEDET) != 0U) {
        HAL_PCD_DisconnectCallback(hpcd);
      }
      // Writing back the value read clears exactly the flags seen, and one raised in between stays
      // pending.
      Write(hpcd, GOTGINT, otg);
    }
  }
}

namespace {
// `fifo` is one FIFO's number or GRSTCTL_TXFNUM_ALL. The flush is requested even if the bus did
// not become idle in time; the result is then false.
bool FlushTxFifo(const PCD_HandleTypeDef *h, uint32_t fifo)
{
  bool ok = WaitBits(h, GRSTCTL, GRSTCTL_AHBIDL, GRSTCTL_AHBIDL);
  Write(h, GRSTCTL, GRSTCTL_TXFFLSH | ((fifo << GRSTCTL_TXFNUM_SHIFT) & GRSTCTL_TXFNUM));
  return WaitBits(h, GRSTCTL, GRSTCTL_TXFFLSH, 0U) && ok;
}

bool FlushRxFifo(const PCD_HandleTypeDef *h)
{
  bool ok = WaitBits(h, GRSTCTL, GRSTCTL_AHBIDL, GRSTCTL_AHBIDL);
  Write(h, GRSTCTL, GRSTCTL_RXFFLSH);
  return WaitBits(h, GRSTCTL, GRSTCTL_RXFFLSH, 0U) && ok;
}

/* Endpoint 0 ready for up to three back-to-back SETUP packets. */
void Ep0OutStart(const PCD_HandleTypeDef *h)
{
  // 24 bytes is three SETUP packets of 8. Endpoint 0 is not enabled here, because the core accepts
  // SETUP packets regardless; OUT data needs StartOut.
  Write(h, DOEPTSIZ(0), (3U << DOEPTSIZ_STUPCNT_SHIFT) | (1U << TSIZ_PKTCNT_SHIFT) | 24U);
}

void StartIn(PCD_HandleTypeDef *h, PCD_EPTypeDef *ep)
{
  const uint32_t n = ep->num;
  const uint32_t mps = Mps(ep);
  // Rounded up: 130 bytes at 64 per packet make 3 packets (64, 64, 2). 128 bytes make exactly 2,
  // with no zero-length packet added, and a length of 0 still sends one empty packet.
  const uint32_t packets = (ep->xfer_len == 0U) ? 1U : (ep->xfer_len + mps - 1U) / mps;
  Write(h, DIEPTSIZ(n), ((packets << TSIZ_PKTCNT_SHIFT) & TSIZ_PKTCNT) | (ep->xfer_len & TSIZ_XFRSIZ));
  // The size register has to be complete before EPENA, which starts the transfer.
  Modify(h, DIEPCTL(n), EPCTL_EPDIS | EPCTL_STALL, EPCTL_CNAK | EPCTL_EPENA);
  // The data follows from the poll once the FIFO reports room. An empty packet has nothing to
  // push, so its event stays masked.
  if (ep->xfer_len != 0U) {
    Modify(h, DIEPEMPMSK, 0U, 1U << n);
  }
}

void StartOut(PCD_HandleTypeDef *h, PCD_EPTypeDef *ep)
{
  const uint32_t n = ep->num;
  const uint32_t mps = Mps(ep);
  uint32_t packets = (ep->xfer_len == 0U) ? 1U : (ep->xfer_len + mps - 1U) / mps;
  if (n == 0U) {
    packets = 1U;
  }
  // Ep0OutStart put the SETUP count in this same register; rewriting it without that field would
  // lose it.
  const uint32_t keep = (n == 0U) ? (Read(h, DOEPTSIZ(0)) & DOEPTSIZ_STUPCNT) : 0U;
  // The core wants whole packets for OUT: a 100-byte buffer is armed as 2 packets, 128 bytes.
  // PopReceived keeps anything beyond the buffer out of it.
  Write(h, DOEPTSIZ(n), keep | ((packets << TSIZ_PKTCNT_SHIFT) & TSIZ_PKTCNT) | ((packets * mps) & TSIZ_XFRSIZ));
  Modify(h, DOEPCTL(n), EPCTL_EPDIS | EPCTL_STALL, EPCTL_CNAK | EPCTL_EPENA);
}

/* Whole packets into the transmit FIFO while it has room for them. */
void FillTxFifo(PCD_HandleTypeDef *h, uint8_t n)
{
  PCD_EPTypeDef *ep = &h->IN_ep[n];
  const uint32_t mps = Mps(ep);
  while (ep->xfer_count < ep->xfer_len) {
    const uint32_t left = ep->xfer_len - ep->xfer_count;
    const uint32_t len = (left < mps) ? left : mps;
    const uint32_t words = (len + 3U) / 4U;
    // A packet is pushed whole or not at all; if it does not fit, the next empty-FIFO event
    // continues from xfer_count.
    if ((Read(h, DTXFSTS(n)) & DTXFSTS_INEPTFSAV) < words) {
      break;
    }
    for (uint32_t w = 0U; w < words; w++) {
      uint32_t word = 0U;
      // The lowest byte goes first: 11 22 33 44 (hex) becomes 0x44332211. The second test stops at
      // the end of the packet, so 5 bytes give two words, the last padded with zeros, without
      // reading past the buffer.
      for (uint32_t b = 0U; (b < 4U) && (4U * w + b < len); b++) {
        word |= (uint32_t)ep->xfer_buff[4U * w + b] << (8U * b);
      }
      Write(h, FIFO(n), word);
    }
    ep->xfer_buff += len;
    ep->xfer_count += len;
  }
  // All bytes are in the FIFO. Left unmasked, the event would return whenever the FIFO runs empty.
  if (ep->xfer_count >= ep->xfer_len) {
    Modify(h, DIEPEMPMSK, 1U << n, 0U);
  }
}

/* One entry of the receive FIFO: a data packet of an OUT endpoint or the 8 bytes of a SETUP. */
void PopReceived(PCD_HandleTypeDef *h)
{
  Modify(h, GINTMSK, GINT_RXFLVL, 0U);
  // Reading this register removes the entry, so it is read once and its fields are taken from the
  // copy.
  const uint32_t sts = Read(h, GRXSTSP);
  const uint32_t n = sts & GRXSTS_EPNUM;
  const uint32_t bcnt = (sts & GRXSTS_BCNT) >> GRXSTS_BCNT_SHIFT;
  const uint32_t kind = (sts & GRXSTS_PKTSTS) >> GRXSTS_PKTSTS_SHIFT;
  // The FIFO is read in whole words: 10 bytes occupy 3. Exactly that many must be read, or the
  // next entry would start in the middle of this one.
  const uint32_t words = (bcnt + 3U) / 4U;
  // The request is only stored here; its call-back follows from ServeOutEndpoints. With
  // back-to-back SETUP packets the last one overwrites the earlier ones, as USB requires.
  if ((kind == PKTSTS_SETUP_DATA) && (n == 0U) && (bcnt == 8U)) {
    h->Setup[0] = Read(h, FIFO(0));
    h->Setup[1] = Read(h, FIFO(0));
  } else if ((kind == PKTSTS_OUT_DATA) && (n < kChip.endpoints)) {
    PCD_EPTypeDef *ep = &h->OUT_ep[n];
    for (uint32_t w = 0U; w < words; w++) {
      // All endpoints share one receive FIFO, so window 0 serves whichever endpoint the entry
      // names. The word is read even when the buffer is full.
      const uint32_t word = Read(h, FIFO(0));
      for (uint32_t b = 0U; (b < 4U) && (4U * w + b < bcnt); b++) {
        /* Bytes beyond the room the transfer was armed with are dropped. */
        if (ep->xfer_count < ep->xfer_size) {
          ep->xfer_buff[ep->xfer_count] = (uint8_t)(word >> (8U * b));
          ep->xfer_count++;
        }
      }
    }
  } else {
    /* Whatever else an entry carries is read and dropped, so the FIFO stays in step. */
    for (uint32_t w = 0U; w < words; w++) {
      (void)Read(h, FIFO(0));
    }
  }
  Modify(h, GINTMSK, 0U, GINT_RXFLVL);
}

void ServeOutEndpoints(PCD_HandleTypeDef *h)
{
  const uint32_t daint = (Read(h, DAINT) & Read(h, DAINTMSK)) >> DAINT_OUT_SHIFT;
  for (uint8_t n = 0U; n < kChip.endpoints; n++) {
    if ((daint & (1U << n)) == 0U) {
      continue;
    }
    const uint32_t epint = Read(h, DOEPINT(n)) & Read(h, DOEPMSK);
    if ((epint & EPINT_XFRC) != 0U) {
      Write(h, DOEPINT(n), EPINT_XFRC);
      if (n == 0U) {
        // Must precede the call-back: a HAL_PCD_EP_Receive made there writes the same size
        // register, and re-arming afterwards would overwrite it.
        Ep0OutStart(h);
      }
      HAL_PCD_DataOutStageCallback(h, n);
    }
    // Served after XFRC, so that the end of the previous control transfer is reported before the
    // request that follows it.
    if ((epint & DOEPINT_STUP) != 0U) {
      Write(h, DOEPINT(n), DOEPINT_STUP);
      /* A new SETUP ends whatever reply was still waiting in endpoint 0's FIFO. */
      if ((Read(h, DIEPCTL(0)) & EPCTL_EPENA) != 0U) {
        Modify(h, DIEPCTL(0), 0U, EPCTL_SNAK | EPCTL_EPDIS);
        (void)FlushTxFifo(h, 0U);
        // Otherwise the next empty-FIFO event would push the rest of the old reply into the
        // flushed FIFO.
        Modify(h, DIEPEMPMSK, 1U, 0U);
      }
      Ep0OutStart(h);
      HAL_PCD_SetupStageCallback(h);
    }
    Write(h, DOEPINT(n), epint & (EPINT_EPDISD | DOEPINT_OTEPDIS | DOEPINT_STSPHSRX));
  }
}

void ServeInEndpoints(PCD_HandleTypeDef *h)
{
  const uint32_t daint = Read(h, DAINT) & Read(h, DAINTMSK) & 0xFFFFU;
  const uint32_t empmsk = Read(h, DIEPEMPMSK);
  for (uint8_t n = 0U; n < kChip.endpoints; n++) {
    if ((daint & (1U << n)) == 0U) {
      continue;
    }
    // The empty-FIFO event has no bit in DIEPMSK but one per endpoint in DIEPEMPMSK, so it is
    // added to the mask by hand.
    const uint32_t mask = Read(h, DIEPMSK) | ((((empmsk >> n) & 1U) != 0U) ? DIEPINT_TXFE : 0U);
    const uint32_t epint = Read(h, DIEPINT(n)) & mask;
    if ((epint & EPINT_XFRC) != 0U) {
      // Masked before the call-back, because a transfer started there unmasks the event again in
      // StartIn; clearing it afterwards would leave that transfer without data.
      Modify(h, DIEPEMPMSK, 1U << n, 0U);
      Write(h, DIEPINT(n), EPINT_XFRC);
      HAL_PCD_DataInStageCallback(h, n);
    }
    if ((epint & DIEPINT_TXFE) != 0U) {
      FillTxFifo(h, n);
    }
    Write(h, DIEPINT(n), epint & (DIEPINT_TOC | EPINT_EPDISD));
  }
}

// Brings the core back to the state a host expects after a reset: address 0 and only endpoint 0
// prepared. The endpoint records are not touched.
void BusReset(PCD_HandleTypeDef *h)
{
  Modify(h, DCTL, DCTL_RWUSIG, 0U);
  (void)FlushTxFifo(h, GRSTCTL_TXFNUM_ALL);
  for (uint32_t i = 0U; i < kChip.endpoints; i++) {
    Write(h, DIEPINT(i), EPINT_ALL);
    Modify(h, DIEPCTL(i), EPCTL_STALL, 0U);
    Write(h, DOEPINT(i), EPINT_ALL);
    // NAK holds off OUT data until StartOut supplies a buffer.
    Modify(h, DOEPCTL(i), EPCTL_STALL, EPCTL_SNAK);
  }
  Write(h, DIEPEMPMSK, 0U);
  // Bit 0 is endpoint 0 IN, the shifted one endpoint 0 OUT; the other endpoints add theirs in
  // HAL_PCD_EP_Open.
  Modify(h, DAINTMSK, 0U, (1U << DAINT_OUT_SHIFT) | 1U);
  Modify(h, DOEPMSK, 0U, DOEPINT_STUP | EPINT_XFRC | EPINT_EPDISD);
  Modify(h, DIEPMSK, 0U, DIEPINT_TOC | EPINT_XFRC | EPINT_EPDISD);
  Modify(h, DCFG, DCFG_DAD, 0U);
  Ep0OutStart(h);
}
} /* namespace */
#endif
