/* The USB device library's low-level layer over the HAL PCD driver, and the PCD driver's
 * event call-backs, which pass the controller's events to the library and the board hooks.
 * One source for both controllers: the full-speed device controller with packet memory
 * (STM32F1, STM32F3) and the OTG full-speed core (STM32F4, STM32F7). */
#include "boot.h"
#include "kvr_mem.h"
#include "stm32_family.h"
#include "stm32_hal_pcd.h"
#include "usb.h"
#include "usb_board.h"
#include "usbd_bulk.h"
#include "usbd_core.h"

#if KVR_STM32_USB_OTG
PCD_HandleTypeDef hpcd_USB_OTG_FS;
#define KVR_PCD hpcd_USB_OTG_FS
#else
PCD_HandleTypeDef hpcd_USB_FS;
#define KVR_PCD hpcd_USB_FS
#endif

namespace {
constexpr bool kOtg = KVR_STM32_USB_OTG;
/* Packet memory of the full-speed device controller: buffer offsets per endpoint. */
constexpr struct {
  uint8_t ep_addr;
  uint16_t offset;
} kPacketMemory[] = {{0x00U, 0x18U}, {0x80U, 0x58U}, {0x81U, 0xC0U}, {0x01U, 0x110U}};
/* FIFO memory of the OTG core in 32-bit words: receive, endpoint 0 and endpoint 1 transmit. */
constexpr uint16_t kRxFifoWords = 128U, kTxFifo0Words = 64U, kTxFifo1Words = 128U;
constexpr uint32_t kPcgcctl = 0xE00U;
constexpr uint32_t kPcgcctlStopClk = 1U << 0;

PCD_HandleTypeDef *Pcd(USBD_HandleTypeDef *pdev) { return static_cast<PCD_HandleTypeDef *>(pdev->pData); }
USBD_HandleTypeDef *Dev(PCD_HandleTypeDef *hpcd) { return static_cast<USBD_HandleTypeDef *>(hpcd->pData); }

USBD_StatusTypeDef USBD_Get_USB_Status(HAL_StatusTypeDef status)
{
  switch (status) {
    case HAL_OK: return USBD_OK;
    case HAL_BUSY: return USBD_BUSY;
    default: return USBD_FAIL;
  }
}
} /* namespace */

USBD_StatusTypeDef USBD_LL_Init(USBD_HandleTypeDef *pdev)
{
  if (kOtg && (pdev->id != 0U)) {
    return USBD_OK;
  }
  KVR_PCD.pData = pdev;
  pdev->pData = &KVR_PCD;
  KVR_PCD.Instance = kOtg ? USB_OTG_FS_PERIPH_BASE : USB_BASE;
  KVR_PCD.Init = PCD_InitTypeDef{};
  KVR_PCD.Init.dev_endpoints = usbBoard.dev_endpoints;
  KVR_PCD.Init.speed = PCD_SPEED_FULL;
  KVR_PCD.Init.ep0_mps = usbBoard.ep0_mps;
  KVR_PCD.Init.phy_itface = usbBoard.phy_itface;
  KVR_PCD.Init.Sof_enable = kOtg ? 1U : 0U;
  ASSERT_RT(HAL_PCD_Init(&KVR_PCD) == HAL_OK);
  if (kOtg) {
    (void)HAL_PCDEx_SetRxFiFo(&KVR_PCD, kRxFifoWords);
    (void)HAL_PCDEx_SetTxFiFo(&KVR_PCD, 0U, kTxFifo0Words);
    (void)HAL_PCDEx_SetTxFiFo(&KVR_PCD, 1U, kTxFifo1Words);
  } else {
    for (const auto &b : kPacketMemory) {
      (void)HAL_PCDEx_PMAConfig(&KVR_PCD, b.ep_addr, PCD_SNG_BUF, b.offset);
    }
  }
  return USBD_OK;
}

USBD_StatusTypeDef USBD_LL_DeInit(USBD_HandleTypeDef *pdev) { return USBD_Get_USB_Status(HAL_PCD_DeInit(Pcd(pdev))); }
USBD_StatusTypeDef USBD_LL_Start(USBD_HandleTypeDef *pdev) { return USBD_Get_USB_Status(HAL_PCD_Start(Pcd(pdev))); }
USBD_StatusTypeDef USBD_LL_Stop(USBD_HandleTypeDef *pdev) { return USBD_Get_USB_Status(HAL_PCD_Stop(Pcd(pdev))); }

USBD_StatusTypeDef USBD_LL_OpenEP(USBD_HandleTypeDef *pdev, uint8_t ep_addr, uint8_t ep_type, uint16_t ep_mps)
{
  return USBD_Get_USB_Status(HAL_PCD_EP_Open(Pcd(pdev), ep_addr, ep_mps, ep_type));
}

USBD_StatusTypeDef USBD_LL_CloseEP(USBD_HandleTypeDef *pdev, uint8_t ep_addr)
{
  return USBD_Get_USB_Status(HAL_PCD_EP_Close(Pcd(pdev), ep_addr));
}

USBD_StatusTypeDef USBD_LL_StallEP(USBD_HandleTypeDef *pdev, uint8_t ep_addr)
{
  return USBD_Get_USB_Status(HAL_PCD_EP_SetStall(Pcd(pdev), ep_addr));
}

USBD_StatusTypeDef USBD_LL_ClearStallEP(USBD_HandleTypeDef *pdev, uint8_t ep_addr)
{
  return USBD_Get_USB_Status(HAL_PCD_EP_ClrStall(Pcd(pdev), ep_addr));
}

uint8_t USBD_LL_IsStallEP(USBD_HandleTypeDef *pdev, uint8_t ep_addr)
{
  PCD_HandleTypeDef *hpcd = Pcd(pdev);
  return ((ep_addr & 0x80U) != 0U) ? hpcd->IN_ep[ep_addr & 0x0FU].is_stall : hpcd->OUT_ep[ep_addr & 0x0FU].is_stall;
}

USBD_StatusTypeDef USBD_LL_SetUSBAddress(USBD_HandleTypeDef *pdev, uint8_t dev_addr)
{
  return USBD_Get_USB_Status(HAL_PCD_SetAddress(Pcd(pdev), dev_addr));
}

USBD_StatusTypeDef USBD_LL_Transmit(USBD_HandleTypeDef *pdev, uint8_t ep_addr, uint8_t *pbuf, uint32_t size)
{
  const HAL_StatusTypeDef status = HAL_PCD_EP_Transmit(Pcd(pdev), ep_addr, pbuf, size);
  if ((status == HAL_OK) && (ep_addr != 0x80U)) {
    USBD_Bulk_InStarted();
  }
  return USBD_Get_USB_Status(status);
}

USBD_StatusTypeDef USBD_LL_PrepareReceive(USBD_HandleTypeDef *pdev, uint8_t ep_addr, uint8_t *pbuf, uint32_t size)
{
  return USBD_Get_USB_Status(HAL_PCD_EP_Receive(Pcd(pdev), ep_addr, pbuf, size));
}

uint32_t USBD_LL_GetRxDataSize(USBD_HandleTypeDef *pdev, uint8_t ep_addr) { return HAL_PCD_EP_GetRxCount(Pcd(pdev), ep_addr); }

void HAL_PCD_SetupStageCallback(PCD_HandleTypeDef *hpcd)
{
  (void)USBD_LL_SetupStage(Dev(hpcd), reinterpret_cast<uint8_t *>(hpcd->Setup));
}

void HAL_PCD_DataOutStageCallback(PCD_HandleTypeDef *hpcd, uint8_t epnum)
{
  (void)USBD_LL_DataOutStage(Dev(hpcd), epnum, hpcd->OUT_ep[epnum & 0x0FU].xfer_buff);
}

void HAL_PCD_DataInStageCallback(PCD_HandleTypeDef *hpcd, uint8_t epnum)
{
  (void)USBD_LL_DataInStage(Dev(hpcd), epnum, hpcd->IN_ep[epnum & 0x0FU].xfer_buff);
}

void HAL_PCD_SOFCallback(PCD_HandleTypeDef *hpcd) { (void)USBD_LL_SOF(Dev(hpcd)); }

void HAL_PCD_ResetCallback(PCD_HandleTypeDef *hpcd)
{
  USBD_SpeedTypeDef speed = USBD_SPEED_FULL;
  if (kOtg) {
    ASSERT_RT((hpcd->Init.speed == PCD_SPEED_HIGH) || (hpcd->Init.speed == PCD_SPEED_FULL));
    speed = (hpcd->Init.speed == PCD_SPEED_HIGH) ? USBD_SPEED_HIGH : USBD_SPEED_FULL;
  }
  (void)USBD_LL_SetSpeed(Dev(hpcd), speed);
  (void)USBD_LL_Reset(Dev(hpcd));
}

void HAL_PCD_SuspendCallback(PCD_HandleTypeDef *hpcd)
{
  if (kOtg) {
    (void)USBD_LL_Suspend(Dev(hpcd));
    MemWrite32(hpcd->Instance + kPcgcctl, MemRead32(hpcd->Instance + kPcgcctl) | kPcgcctlStopClk);
    UsbEnterLowPowerModeHook();
  } else {
    UsbEnterLowPowerModeHook();
    (void)USBD_LL_Suspend(Dev(hpcd));
  }
}

void HAL_PCD_ResumeCallback(PCD_HandleTypeDef *hpcd)
{
  if (kOtg) {
    UsbLeaveLowPowerModeHook();
    (void)USBD_LL_Resume(Dev(hpcd));
  } else {
    (void)USBD_LL_Resume(Dev(hpcd));
    UsbLeaveLowPowerModeHook();
  }
}

#if KVR_STM32_USB_OTG
void HAL_PCD_ISOOUTIncompleteCallback(PCD_HandleTypeDef *hpcd, uint8_t epnum)
{
  (void)USBD_LL_IsoOUTIncomplete(Dev(hpcd), epnum);
}

void HAL_PCD_ISOINIncompleteCallback(PCD_HandleTypeDef *hpcd, uint8_t epnum)
{
  (void)USBD_LL_IsoINIncomplete(Dev(hpcd), epnum);
}

void HAL_PCD_ConnectCallback(PCD_HandleTypeDef *hpcd)
{
  UsbConnectHook(KVR_TRUE);
  (void)USBD_LL_DevConnected(Dev(hpcd));
}

void HAL_PCD_DisconnectCallback(PCD_HandleTypeDef *hpcd)
{
  UsbConnectHook(KVR_FALSE);
  (void)USBD_LL_DevDisconnected(Dev(hpcd));
}
#else
void HAL_PCDEx_SetConnectionState(PCD_HandleTypeDef *hpcd, uint8_t state)
{
  (void)hpcd;
  UsbConnectHook((state == 1U) ? KVR_TRUE : KVR_FALSE);
}
#endif
