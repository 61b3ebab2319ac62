/* The USB device core: start and stop, the controller's events, and the data and status
 * stages of control transfers on endpoint 0. */
#include "usbd_core.h"

#include "usbd_ctlreq.h"

namespace {
constexpr uint8_t EP0_OUT = 0x00U;
constexpr uint8_t EP0_IN = 0x80U;

/* Sends the next packet of the current reply on endpoint 0. */
void USBD_CtlSendNextPacket(USBD_HandleTypeDef *pdev);
bool USBD_IsConfigured(const USBD_HandleTypeDef *pdev) { return pdev->dev_state == USBD_STATE_CONFIGURED; }
void USBD_ClassDeInit(USBD_HandleTypeDef *pdev);
} /* namespace */

USBD_StatusTypeDef USBD_Init(USBD_HandleTypeDef *pdev, USBD_DescriptorsTypeDef *pdesc, uint8_t id)
{
  if (pdev == nullptr) {
    return USBD_FAIL;
  }
  pdev->pClass = nullptr;
  pdev->pClassData = nullptr;
  pdev->pDesc = pdesc;
  pdev->dev_config = 0U;
  pdev->dev_state = USBD_STATE_DEFAULT;
  pdev->ep0_state = USBD_EP0_IDLE;
  pdev->dev_speed = USBD_SPEED_FULL;
  pdev->id = id;
  return USBD_LL_Init(pdev);
}

USBD_StatusTypeDef USBD_DeInit(USBD_HandleTypeDef *pdev)
{
  USBD_ClassDeInit(pdev);
  pdev->dev_state = USBD_STATE_DEFAULT;
  pdev->ep0_state = USBD_EP0_IDLE;
  (void)USBD_LL_Stop(pdev);
  return USBD_LL_DeInit(pdev);
}

USBD_StatusTypeDef USBD_RegisterClass(USBD_HandleTypeDef *pdev, USBD_ClassTypeDef *pclass)
{
  if (pclass == nullptr) {
    return USBD_FAIL;
  }
  pdev->pClass = pclass;
  return USBD_OK;
}

USBD_StatusTypeDef USBD_Start(USBD_HandleTypeDef *pdev) { return USBD_LL_Start(pdev); }

USBD_StatusTypeDef USBD_Stop(USBD_HandleTypeDef *pdev)
{
  USBD_ClassDeInit(pdev);
  return USBD_LL_Stop(pdev);
}

USBD_StatusTypeDef USBD_CtlSendData(USBD_HandleTypeDef *pdev, uint8_t *pbuf, uint32_t len)
{
  USBD_EndpointTypeDef *ep = &pdev->ep_in[0];
  pdev->ep0_state = USBD_EP0_DATA_IN;
  ep->total_length = len;
  ep->rem_length = len;
  ep->pbuffer = pbuf;
  /* A reply shorter than asked for that fills its last packet needs a zero-length packet
   * to tell the host that it has ended; an empty reply is that packet alone. */
  const uint32_t mps = (ep->maxpacket != 0U) ? ep->maxpacket : USB_MAX_EP0_SIZE;
  pdev->ep0_zlp_pending = (uint8_t)((len < pdev->ep0_data_len) && ((len % mps) == 0U) ? 1U : 0U);
  USBD_CtlSendNextPacket(pdev);
  return USBD_OK;
}

USBD_StatusTypeDef USBD_CtlSendStatus(USBD_HandleTypeDef *pdev)
{
  pdev->ep0_state = USBD_EP0_STATUS_IN;
  return USBD_LL_Transmit(pdev, EP0_IN, nullptr, 0U);
}

USBD_StatusTypeDef USBD_LL_SetupStage(USBD_HandleTypeDef *pdev, uint8_t *psetup)
{
  /* Traffic on the bus ends a suspend the controller did not report as resumed. */
  if (pdev->dev_state == USBD_STATE_SUSPENDED) {
    pdev->dev_state = pdev->dev_old_state;
  }
  USBD_ParseSetupRequest(&pdev->request, psetup);
  /* A new SETUP ends whatever control transfer was under way. */
  pdev->ep0_state = USBD_EP0_SETUP;
  pdev->ep0_data_len = pdev->request.wLength;
  pdev->ep0_zlp_pending = 0U;
  pdev->ep_in[0].rem_length = 0U;
  switch (pdev->request.bmRequest & USB_REQ_RECIPIENT_MASK) {
    case USB_REQ_RECIPIENT_DEVICE: USBD_StdDevReq(pdev, &pdev->request); break;
    case USB_REQ_RECIPIENT_INTERFACE: USBD_StdItfReq(pdev, &pdev->request); break;
    case USB_REQ_RECIPIENT_ENDPOINT: USBD_StdEPReq(pdev, &pdev->request); break;
    default: USBD_CtlError(pdev, &pdev->request); break;
  }
  return USBD_OK;
}

USBD_StatusTypeDef USBD_LL_DataOutStage(USBD_HandleTypeDef *pdev, uint8_t epnum, uint8_t *pdata)
{
  (void)pdata;
  if (epnum == 0U) {
    /* The host's zero-length status packet after a reply ends the transfer; the core takes
     * no data stage from the host, so nothing else is expected here. */
    if (pdev->ep0_state == USBD_EP0_STATUS_OUT) {
      pdev->ep0_state = USBD_EP0_IDLE;
    }
    return USBD_OK;
  }
  if (USBD_IsConfigured(pdev) && (pdev->pClass != nullptr) && (pdev->pClass->DataOut != nullptr)) {
    (void)pdev->pClass->DataOut(pdev, epnum);
  }
  return USBD_OK;
}

USBD_StatusTypeDef USBD_LL_DataInStage(USBD_HandleTypeDef *pdev, uint8_t epnum, uint8_t *pdata)
{
  (void)pdata;
  if (epnum != 0U) {
    if (USBD_IsConfigured(pdev) && (pdev->pClass != nullptr) && (pdev->pClass->DataIn != nullptr)) {
      (void)pdev->pClass->DataIn(pdev, epnum);
    }
    return USBD_OK;
  }
  if (pdev->ep0_state == USBD_EP0_DATA_IN) {
    if ((pdev->ep_in[0].rem_length > 0U) || (pdev->ep0_zlp_pending != 0U)) {
      USBD_CtlSendNextPacket(pdev);
      return USBD_OK;
    }
    if (USBD_IsConfigured(pdev) && (pdev->pClass != nullptr) && (pdev->pClass->EP0_TxSent != nullptr)) {
      (void)pdev->pClass->EP0_TxSent(pdev);
    }
    /* The host acknowledges the reply with a zero-length packet. */
    pdev->ep0_state = USBD_EP0_STATUS_OUT;
    (void)USBD_LL_PrepareReceive(pdev, EP0_OUT, nullptr, 0U);
  } else if (pdev->ep0_state == USBD_EP0_STATUS_IN) {
    pdev->ep0_state = USBD_EP0_IDLE;
  }
  return USBD_OK;
}

USBD_StatusTypeDef USBD_LL_Reset(USBD_HandleTypeDef *pdev)
{
  USBD_ClassDeInit(pdev);
  pdev->dev_state = USBD_STATE_DEFAULT;
  pdev->ep0_state = USBD_EP0_IDLE;
  pdev->dev_config = 0U;
  pdev->dev_address = 0U;
  pdev->dev_remote_wakeup = 0U;
  for (uint32_t i = 0U; i < USBD_EP_COUNT; i++) {
    pdev->ep_in[i] = USBD_EndpointTypeDef{};
    pdev->ep_out[i] = USBD_EndpointTypeDef{};
  }
  /* The control endpoint is opened with its largest packet on every bus reset. */
  (void)USBD_LL_OpenEP(pdev, EP0_OUT, USBD_EP_TYPE_CTRL, USB_MAX_EP0_SIZE);
  pdev->ep_out[0].is_used = 1U;
  pdev->ep_out[0].maxpacket = USB_MAX_EP0_SIZE;
  (void)USBD_LL_OpenEP(pdev, EP0_IN, USBD_EP_TYPE_CTRL, USB_MAX_EP0_SIZE);
  pdev->ep_in[0].is_used = 1U;
  pdev->ep_in[0].maxpacket = USB_MAX_EP0_SIZE;
  return USBD_OK;
}

USBD_StatusTypeDef USBD_LL_SetSpeed(USBD_HandleTypeDef *pdev, USBD_SpeedTypeDef speed)
{
  pdev->dev_speed = speed;
  return USBD_OK;
}

USBD_StatusTypeDef USBD_LL_Suspend(USBD_HandleTypeDef *pdev)
{
  if (pdev->dev_state != USBD_STATE_SUSPENDED) {
    pdev->dev_old_state = pdev->dev_state;
  }
  pdev->dev_state = USBD_STATE_SUSPENDED;
  return USBD_OK;
}

USBD_StatusTypeDef USBD_LL_Resume(USBD_HandleTypeDef *pdev)
{
  if (pdev->dev_state == USBD_STATE_SUSPENDED) {
    pdev->dev_state = pdev->dev_old_state;
  }
  return USBD_OK;
}

USBD_StatusTypeDef USBD_LL_SOF(USBD_HandleTypeDef *pdev)
{
  if (USBD_IsConfigured(pdev) && (pdev->pClass != nullptr) && (pdev->pClass->SOF != nullptr)) {
    (void)pdev->pClass->SOF(pdev);
  }
  return USBD_OK;
}

USBD_StatusTypeDef USBD_LL_IsoINIncomplete(USBD_HandleTypeDef *pdev, uint8_t epnum)
{
  if (USBD_IsConfigured(pdev) && (pdev->pClass != nullptr) && (pdev->pClass->IsoINIncomplete != nullptr)) {
    (void)pdev->pClass->IsoINIncomplete(pdev, epnum);
  }
  return USBD_OK;
}

USBD_StatusTypeDef USBD_LL_IsoOUTIncomplete(USBD_HandleTypeDef *pdev, uint8_t epnum)
{
  if (USBD_IsConfigured(pdev) && (pdev->pClass != nullptr) && (pdev->pClass->IsoOUTIncomplete != nullptr)) {
    (void)pdev->pClass->IsoOUTIncomplete(pdev, epnum);
  }
  return USBD_OK;
}

USBD_StatusTypeDef USBD_LL_DevConnected(USBD_HandleTypeDef *pdev)
{
  (void)pdev;
  return USBD_OK;
}

USBD_StatusTypeDef USBD_LL_DevDisconnected(USBD_HandleTypeDef *pdev)
{
  USBD_ClassDeInit(pdev);
  pdev->dev_state = USBD_STATE_DEFAULT;
  pdev->dev_config = 0U;
  return USBD_OK;
}

namespace {
void USBD_CtlSendNextPacket(USBD_HandleTypeDef *pdev)
{
  USBD_EndpointTypeDef *ep = &pdev->ep_in[0];
  const uint32_t mps = (ep->maxpacket != 0U) ? ep->maxpacket : USB_MAX_EP0_SIZE;
  const uint32_t n = (ep->rem_length < mps) ? ep->rem_length : mps;
  uint8_t *packet = ep->pbuffer;
  if (n == 0U) {
    pdev->ep0_zlp_pending = 0U;
  }
  ep->pbuffer = (packet != nullptr) ? packet + n : nullptr;
  ep->rem_length -= n;
  (void)USBD_LL_Transmit(pdev, EP0_IN, packet, n);
}

/* The class lets go of its endpoints when the configuration ends (reset, unconfigure, stop). */
void USBD_ClassDeInit(USBD_HandleTypeDef *pdev)
{
  if ((pdev->dev_config != 0U) && (pdev->pClass != nullptr) && (pdev->pClass->DeInit != nullptr)) {
    (void)pdev->pClass->DeInit(pdev, (uint8_t)pdev->dev_config);
  }
  pdev->dev_config = 0U;
  for (uint32_t i = 1U; i < USBD_EP_COUNT; i++) {
    pdev->ep_in[i].is_used = 0U;
    pdev->ep_out[i].is_used = 0U;
  }
}
} /* namespace */
