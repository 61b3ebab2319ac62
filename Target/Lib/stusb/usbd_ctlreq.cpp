/* The standard requests of the USB device framework, answered from the application's
 * descriptor table and the class; what neither answers is refused with a stall. */
#include "usbd_ctlreq.h"

namespace {
constexpr uint8_t CONFIG_ATTR_SELF_POWERED = 0x40U; /* bmAttributes of the configuration */
constexpr uint16_t STATUS_SELF_POWERED = 0x0001U;
constexpr uint16_t STATUS_REMOTE_WAKEUP = 0x0002U;
constexpr uint8_t EP_ADDR_RESERVED_BITS = 0x70U;
constexpr uint8_t EP_NUM_MASK = 0x0FU;
constexpr uint8_t DEV_ADDR_MASK = 0x7FU;

bool IsDeviceToHost(const USBD_SetupReqTypedef *req) { return (req->bmRequest & USB_REQ_DIR_MASK) != 0U; }
bool IsStandard(const USBD_SetupReqTypedef *req) { return (req->bmRequest & USB_REQ_TYPE_MASK) == USB_REQ_TYPE_STANDARD; }

void USBD_GetDescriptor(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req);
void USBD_SetAddress(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req);
void USBD_SetConfig(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req);
void USBD_GetConfig(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req);
void USBD_GetStatus(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req);
void USBD_SetFeature(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req, uint32_t on);
void USBD_SendReply16(USBD_HandleTypeDef *pdev, uint16_t value, uint32_t len);
void USBD_ClassSetup(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req);
} /* namespace */

void USBD_ParseSetupRequest(USBD_SetupReqTypedef *req, const uint8_t *pdata)
{
  req->bmRequest = pdata[0];
  req->bRequest = pdata[1];
  req->wValue = (uint16_t)(pdata[2] | ((uint16_t)pdata[3] << 8));
  req->wIndex = (uint16_t)(pdata[4] | ((uint16_t)pdata[5] << 8));
  req->wLength = (uint16_t)(pdata[6] | ((uint16_t)pdata[7] << 8));
}

void USBD_StdDevReq(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req)
{
  if (!IsStandard(req)) {
    USBD_ClassSetup(pdev, req);
    return;
  }
  switch (req->bRequest) {
    case USB_REQ_GET_DESCRIPTOR: USBD_GetDescriptor(pdev, req); break;
    case USB_REQ_SET_ADDRESS: USBD_SetAddress(pdev, req); break;
    case USB_REQ_SET_CONFIGURATION: USBD_SetConfig(pdev, req); break;
    case USB_REQ_GET_CONFIGURATION: USBD_GetConfig(pdev, req); break;
    case USB_REQ_GET_STATUS: USBD_GetStatus(pdev, req); break;
    case USB_REQ_SET_FEATURE: USBD_SetFeature(pdev, req, 1U); break;
    case USB_REQ_CLEAR_FEATURE: USBD_SetFeature(pdev, req, 0U); break;
    default: USBD_CtlError(pdev, req); break;
  }
}

void USBD_StdItfReq(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req)
{
  /* Interfaces exist only in the configured state. */
  if ((pdev->dev_state != USBD_STATE_CONFIGURED) || (LOBYTE(req->wIndex) >= USBD_MAX_NUM_INTERFACES)) {
    USBD_CtlError(pdev, req);
    return;
  }
  if (IsStandard(req) && (req->bRequest == USB_REQ_GET_STATUS)) {
    if (!IsDeviceToHost(req) || (req->wLength != 2U) || (req->wValue != 0U)) {
      USBD_CtlError(pdev, req);
    } else {
      USBD_SendReply16(pdev, 0U, 2U);
    }
    return;
  }
  USBD_ClassSetup(pdev, req);
}

void USBD_StdEPReq(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req)
{
  const uint8_t ep_addr = LOBYTE(req->wIndex);
  const uint8_t num = ep_addr & EP_NUM_MASK;
  if (!IsStandard(req)) {
    USBD_ClassSetup(pdev, req);
    return;
  }
  /* Only endpoint 0 exists before the configuration, and only opened endpoints after it. */
  const bool in = (ep_addr & 0x80U) != 0U;
  const USBD_EndpointTypeDef *ep = in ? &pdev->ep_in[num] : &pdev->ep_out[num];
  const bool known = ((req->wIndex & 0xFF00U) == 0U) && ((ep_addr & EP_ADDR_RESERVED_BITS) == 0U) &&
                     (ep->is_used != 0U) && ((num == 0U) || (pdev->dev_state == USBD_STATE_CONFIGURED));
  if (!known || (pdev->dev_state == USBD_STATE_DEFAULT) || (pdev->dev_state == USBD_STATE_SUSPENDED)) {
    USBD_CtlError(pdev, req);
    return;
  }
  switch (req->bRequest) {
    case USB_REQ_SET_FEATURE:
    case USB_REQ_CLEAR_FEATURE:
      if (IsDeviceToHost(req) || (req->wValue != USB_FEATURE_EP_HALT) || (req->wLength != 0U)) {
        USBD_CtlError(pdev, req);
        return;
      }
      /* The control endpoint takes the feature without halting: a stall there ends at the
       * next SETUP anyway. */
      if (num != 0U) {
        if (req->bRequest == USB_REQ_SET_FEATURE) {
          (void)USBD_LL_StallEP(pdev, ep_addr);
        } else {
          (void)USBD_LL_ClearStallEP(pdev, ep_addr);
        }
      }
      (void)USBD_CtlSendStatus(pdev);
      break;
    case USB_REQ_GET_STATUS:
      if (!IsDeviceToHost(req) || (req->wLength != 2U) || (req->wValue != 0U)) {
        USBD_CtlError(pdev, req);
        return;
      }
      USBD_SendReply16(pdev, (USBD_LL_IsStallEP(pdev, ep_addr) != 0U) ? 1U : 0U, 2U);
      break;
    default: USBD_CtlError(pdev, req); break;
  }
}

void USBD_CtlError(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req)
{
  (void)req;
  (void)USBD_LL_StallEP(pdev, 0x80U);
  (void)USBD_LL_StallEP(pdev, 0x00U);
  pdev->ep0_state = USBD_EP0_STALL;
}

void USBD_GetString(const uint8_t *desc, uint8_t *unicode, uint16_t *len)
{
  if ((desc == nullptr) || (unicode == nullptr) || (len == nullptr)) {
    return;
  }
  /* 2 header bytes and 2 bytes per character; the length byte limits it to 126 characters. */
  constexpr uint32_t kMaxChars = (0xFFU - 2U) / 2U;
  uint32_t chars = 0U;
  while ((desc[chars] != 0U) && (chars < kMaxChars) && ((2U + 2U * (chars + 1U)) <= USBD_MAX_STR_DESC_SIZ)) {
    chars++;
  }
  const uint32_t total = 2U + 2U * chars;
  unicode[0] = (uint8_t)total;
  unicode[1] = USB_DESC_TYPE_STRING;
  for (uint32_t i = 0U; i < chars; i++) {
    unicode[2U + 2U * i] = desc[i];
    unicode[3U + 2U * i] = 0U;
  }
  *len = (uint16_t)total;
}

namespace {
void USBD_GetDescriptor(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req)
{
  if (!IsDeviceToHost(req)) {
    USBD_CtlError(pdev, req);
    return;
  }
  uint16_t len = 0U;
  uint8_t *pbuf = nullptr;
  USBD_DescriptorsTypeDef *d = pdev->pDesc;
  USBD_ClassTypeDef *c = pdev->pClass;
  const USBD_SpeedTypeDef speed = pdev->dev_speed;
  using Getter = uint8_t *(*)(USBD_SpeedTypeDef, uint16_t *);
  using ClassGetter = uint8_t *(*)(uint16_t *);
  Getter getter = nullptr;
  ClassGetter class_getter = nullptr;
  switch (HIBYTE(req->wValue)) {
    case USB_DESC_TYPE_DEVICE:
      getter = (d != nullptr) ? d->GetDeviceDescriptor : nullptr;
      break;
    case USB_DESC_TYPE_CONFIGURATION:
      if (c != nullptr) {
        class_getter = (speed == USBD_SPEED_HIGH) ? c->GetHSConfigDescriptor : c->GetFSConfigDescriptor;
      }
      break;
    case USB_DESC_TYPE_STRING:
      if (d != nullptr) {
        const Getter strings[] = {d->GetLangIDStrDescriptor, d->GetManufacturerStrDescriptor, d->GetProductStrDescriptor,
                                  d->GetSerialStrDescriptor, d->GetConfigurationStrDescriptor,
                                  d->GetInterfaceStrDescriptor};
        const uint8_t index = LOBYTE(req->wValue);
        getter = (index < sizeof(strings) / sizeof(strings[0])) ? strings[index] : nullptr;
      }
      break;
    case USB_DESC_TYPE_DEVICE_QUALIFIER:
      class_getter = (c != nullptr) ? c->GetDeviceQualifierDescriptor : nullptr;
      break;
    case USB_DESC_TYPE_OTHER_SPEED_CONFIGURATION:
      class_getter = (c != nullptr) ? c->GetOtherSpeedConfigDescriptor : nullptr;
      break;
    default: break;
  }
  if (getter != nullptr) {
    pbuf = getter(speed, &len);
  } else if (class_getter != nullptr) {
    pbuf = class_getter(&len);
  }
  if (pbuf == nullptr) {
    USBD_CtlError(pdev, req);
    return;
  }
  if (req->wLength == 0U) {
    (void)USBD_CtlSendStatus(pdev);
    return;
  }
  (void)USBD_CtlSendData(pdev, pbuf, (len < req->wLength) ? len : req->wLength);
}

void USBD_SetAddress(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req)
{
  if (IsDeviceToHost(req) || (req->wIndex != 0U) || (req->wLength != 0U) || (req->wValue > DEV_ADDR_MASK) ||
      (pdev->dev_state == USBD_STATE_CONFIGURED)) {
    USBD_CtlError(pdev, req);
    return;
  }
  const uint8_t addr = (uint8_t)(req->wValue & DEV_ADDR_MASK);
  pdev->dev_address = addr;
  /* The low-level layer applies the address once the status stage has gone out. */
  (void)USBD_LL_SetUSBAddress(pdev, addr);
  (void)USBD_CtlSendStatus(pdev);
  pdev->dev_state = (addr != 0U) ? USBD_STATE_ADDRESSED : USBD_STATE_DEFAULT;
}

void USBD_SetConfig(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req)
{
  const uint16_t cfgidx = req->wValue;
  if (IsDeviceToHost(req) || (req->wIndex != 0U) || (req->wLength != 0U) || (cfgidx > USBD_MAX_NUM_CONFIGURATION) ||
      ((pdev->dev_state != USBD_STATE_ADDRESSED) && (pdev->dev_state != USBD_STATE_CONFIGURED))) {
    USBD_CtlError(pdev, req);
    return;
  }
  /* Setting a configuration, even the current one again, starts its endpoints afresh. */
  if ((pdev->dev_config != 0U) && (pdev->pClass != nullptr) && (pdev->pClass->DeInit != nullptr)) {
    (void)pdev->pClass->DeInit(pdev, (uint8_t)pdev->dev_config);
  }
  pdev->dev_config = 0U;
  pdev->dev_state = USBD_STATE_ADDRESSED;
  if (cfgidx != 0U) {
    if ((pdev->pClass == nullptr) || (pdev->pClass->Init == nullptr) ||
        (pdev->pClass->Init(pdev, (uint8_t)cfgidx) != USBD_OK)) {
      USBD_CtlError(pdev, req);
      return;
    }
    pdev->dev_config = cfgidx;
    pdev->dev_state = USBD_STATE_CONFIGURED;
  }
  (void)USBD_CtlSendStatus(pdev);
}

void USBD_GetConfig(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req)
{
  if (!IsDeviceToHost(req) || (req->wLength != 1U) || (req->wValue != 0U) || (req->wIndex != 0U) ||
      (pdev->dev_state == USBD_STATE_DEFAULT)) {
    USBD_CtlError(pdev, req);
    return;
  }
  USBD_SendReply16(pdev, (uint16_t)((pdev->dev_state == USBD_STATE_CONFIGURED) ? pdev->dev_config : 0U), 1U);
}

void USBD_GetStatus(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req)
{
  if (!IsDeviceToHost(req) || (req->wLength != 2U) || (req->wValue != 0U) || (req->wIndex != 0U) ||
      (pdev->dev_state == USBD_STATE_DEFAULT)) {
    USBD_CtlError(pdev, req);
    return;
  }
  uint16_t status = (pdev->dev_remote_wakeup != 0U) ? STATUS_REMOTE_WAKEUP : 0U;
  uint16_t len = 0U;
  const uint8_t *cfg = ((pdev->pClass != nullptr) && (pdev->pClass->GetFSConfigDescriptor != nullptr))
                           ? pdev->pClass->GetFSConfigDescriptor(&len)
                           : nullptr;
  if ((cfg != nullptr) && (len > 7U) && ((cfg[7] & CONFIG_ATTR_SELF_POWERED) != 0U)) {
    status |= STATUS_SELF_POWERED;
  }
  USBD_SendReply16(pdev, status, 2U);
}

void USBD_SetFeature(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req, uint32_t on)
{
  if (IsDeviceToHost(req) || (req->wValue != USB_FEATURE_REMOTE_WAKEUP) || (req->wIndex != 0U) ||
      (req->wLength != 0U) || (pdev->dev_state == USBD_STATE_DEFAULT)) {
    USBD_CtlError(pdev, req);
    return;
  }
  pdev->dev_remote_wakeup = on;
  (void)USBD_CtlSendStatus(pdev);
}

void USBD_SendReply16(USBD_HandleTypeDef *pdev, uint16_t value, uint32_t len)
{
  pdev->ep0_reply[0] = LOBYTE(value);
  pdev->ep0_reply[1] = HIBYTE(value);
  (void)USBD_CtlSendData(pdev, pdev->ep0_reply, len);
}

/* Requests for the class: what it leaves unanswered is refused, except SET_INTERFACE that it
 * accepted without refusing it, which gets its status stage. */
void USBD_ClassSetup(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req)
{
  if ((pdev->pClass != nullptr) && (pdev->pClass->Setup != nullptr)) {
    (void)pdev->pClass->Setup(pdev, req);
  }
  if (pdev->ep0_state != USBD_EP0_SETUP) {
    return;
  }
  const bool interface = (req->bmRequest & USB_REQ_RECIPIENT_MASK) == USB_REQ_RECIPIENT_INTERFACE;
  if (interface && IsStandard(req) && (req->bRequest == USB_REQ_SET_INTERFACE) && (req->wLength == 0U) &&
      (pdev->pClass != nullptr)) {
    (void)USBD_CtlSendStatus(pdev);
  } else {
    USBD_CtlError(pdev, req);
  }
}
} /* namespace */
