/* The bulk class: its configuration descriptor set, endpoint set-up, the class part of
 * control requests, and the data events handed to the USB transport. */
#include "boot.h"
#include "stm32_usb_port.h"
#include "usb_board.h"
#include "usbd_bulk.h"
#include "usbd_core.h"

namespace {
constexpr uint8_t kBulkIn = 0x81U;
constexpr uint8_t kBulkOut = 0x01U;
constexpr uint16_t kPacket = 64U;
constexpr uint8_t kDescTypeFunctional = 0x21U;

uint8_t USBD_Bulk_CfgFSDesc[32] = {
  /* configuration */
  9U, USB_DESC_TYPE_CONFIGURATION, 32U, 0U, 1U, 1U, 0U, 0xC0U, 0x32U,
  /* interface 0: vendor-specific, two endpoints */
  9U, USB_DESC_TYPE_INTERFACE, 0U, 0U, 2U, 0xFFU, 0x00U, 0x00U, 0U,
  /* bulk IN 1 */
  7U, USB_DESC_TYPE_ENDPOINT, kBulkIn, USBD_EP_TYPE_BULK, LOBYTE(kPacket), HIBYTE(kPacket), 0xFFU,
  /* bulk OUT 1 */
  7U, USB_DESC_TYPE_ENDPOINT, kBulkOut, USBD_EP_TYPE_BULK, LOBYTE(kPacket), HIBYTE(kPacket), 0xFFU,
};
uint8_t USBD_Bulk_DeviceQualifierDesc[10] = {
  10U, USB_DESC_TYPE_DEVICE_QUALIFIER, LOBYTE(0x0110U), HIBYTE(0x0110U), 0x00U, 0x00U, 0x00U, 64U, 1U, 0U,
};
uint32_t usbd_bulk_AltSet;
uint8_t USB_Rx_Buffer[kPacket];
/* An IN transfer is under way: start-of-frame sends nothing until it has completed, so a
 * host that reads late cannot make one transfer overwrite the next. */
bool inBusy;

uint8_t USBD_Bulk_Init(USBD_HandleTypeDef *pdev, uint8_t cfgidx);
uint8_t USBD_Bulk_DeInit(USBD_HandleTypeDef *pdev, uint8_t cfgidx);
uint8_t USBD_Bulk_Setup(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req);
uint8_t USBD_Bulk_DataIn(USBD_HandleTypeDef *pdev, uint8_t epnum);
uint8_t USBD_Bulk_DataOut(USBD_HandleTypeDef *pdev, uint8_t epnum);
uint8_t USBD_Bulk_SOF(USBD_HandleTypeDef *pdev);
uint8_t *USBD_Bulk_GetFSCfgDesc(uint16_t *length);
uint8_t *USBD_Bulk_GetDeviceQualifierDescriptor(uint16_t *length);
} /* namespace */

USBD_ClassTypeDef USBD_Bulk = {
  USBD_Bulk_Init,  USBD_Bulk_DeInit, USBD_Bulk_Setup, nullptr, nullptr, USBD_Bulk_DataIn, USBD_Bulk_DataOut,
  USBD_Bulk_SOF,   nullptr,          nullptr,         nullptr, USBD_Bulk_GetFSCfgDesc,    nullptr,
  USBD_Bulk_GetDeviceQualifierDescriptor,
};

uint8_t *USBD_Bulk_GetRxBufferPtr(void) { return USB_Rx_Buffer; }

void USBD_Bulk_InStarted(void) { inBusy = true; }

namespace {
uint8_t USBD_Bulk_Init(USBD_HandleTypeDef *pdev, uint8_t cfgidx)
{
  (void)cfgidx;
  inBusy = false;
  (void)USBD_LL_OpenEP(pdev, kBulkIn, USBD_EP_TYPE_BULK, kPacket);
  (void)USBD_LL_OpenEP(pdev, kBulkOut, USBD_EP_TYPE_BULK, kPacket);
  pdev->ep_in[kBulkIn & 0x0FU].is_used = 1U;
  pdev->ep_out[kBulkOut].is_used = 1U;
  (void)USBD_LL_PrepareReceive(pdev, kBulkOut, USB_Rx_Buffer, kPacket);
  return USBD_OK;
}

uint8_t USBD_Bulk_DeInit(USBD_HandleTypeDef *pdev, uint8_t cfgidx)
{
  (void)cfgidx;
  (void)USBD_LL_CloseEP(pdev, kBulkIn);
  (void)USBD_LL_CloseEP(pdev, kBulkOut);
  inBusy = false;
  return USBD_OK;
}

uint8_t USBD_Bulk_Setup(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req)
{
  const uint8_t type = req->bmRequest & USB_REQ_TYPE_MASK;
  if ((type == USB_REQ_TYPE_CLASS) || (type == USB_REQ_TYPE_VENDOR)) {
    return USBD_OK;
  }
  switch (req->bRequest) {
    case USB_REQ_GET_DESCRIPTOR: {
      /* Type 0x21: the endpoint descriptors; any other: from the interface descriptor on. */
      const bool functional = HIBYTE(req->wValue) == kDescTypeFunctional;
      uint8_t *from = &USBD_Bulk_CfgFSDesc[functional ? 18U : 9U];
      const uint16_t len = functional ? 14U : 23U;
      (void)USBD_CtlSendData(pdev, from, (len < req->wLength) ? len : req->wLength);
      break;
    }
    case USB_REQ_GET_INTERFACE:
      (void)USBD_CtlSendData(pdev, reinterpret_cast<uint8_t *>(&usbd_bulk_AltSet), 1U);
      break;
    case USB_REQ_SET_INTERFACE:
      if (LOBYTE(req->wValue) == 0U) {
        usbd_bulk_AltSet = 0U;
      } else {
        USBD_CtlError(pdev, req);
      }
      break;
    default: break;
  }
  return USBD_OK;
}

uint8_t USBD_Bulk_DataIn(USBD_HandleTypeDef *pdev, uint8_t epnum)
{
  (void)pdev;
  (void)epnum;
  inBusy = false;
  UsbTransmitPipeBulkIN();
  return USBD_OK;
}

uint8_t USBD_Bulk_DataOut(USBD_HandleTypeDef *pdev, uint8_t epnum)
{
  (void)pdev;
  UsbReceivePipeBulkOUT(epnum);
  return USBD_OK;
}

uint8_t USBD_Bulk_SOF(USBD_HandleTypeDef *pdev)
{
  if ((pdev->dev_state == USBD_STATE_CONFIGURED) && !inBusy) {
    UsbTransmitPipeBulkIN();
  }
  return USBD_OK;
}

uint8_t *USBD_Bulk_GetFSCfgDesc(uint16_t *length)
{
  *length = sizeof(USBD_Bulk_CfgFSDesc);
  return USBD_Bulk_CfgFSDesc;
}

uint8_t *USBD_Bulk_GetDeviceQualifierDescriptor(uint16_t *length)
{
  USBD_Bulk_DeviceQualifierDesc[2] = LOBYTE(usbBoard.bcd_usb);
  USBD_Bulk_DeviceQualifierDesc[3] = HIBYTE(usbBoard.bcd_usb);
  *length = sizeof(USBD_Bulk_DeviceQualifierDesc);
  return USBD_Bulk_DeviceQualifierDesc;
}
} /* namespace */
