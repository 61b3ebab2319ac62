/* The parts of the HAL PCD driver that do not depend on the controller; linked with either
 * stm32_hal_pcd_usb.cpp or stm32_hal_pcd_otg.cpp. */
#include "stm32_family.h"

#if KVR_STM32_USB_FS || KVR_STM32_USB_OTG
#include "stm32_hal_pcd.h"
#include "stm32_hal_pcd_ep.h"

HAL_StatusTypeDef HAL_PCD_DeInit(PCD_HandleTypeDef *hpcd)
{
  if (hpcd == nullptr) {
    return HAL_ERROR;
  }
  (void)HAL_PCD_Stop(hpcd);
  HAL_PCD_MspDeInit(hpcd);
  hpcd->State = HAL_PCD_STATE_RESET;
  return HAL_OK;
}

uint32_t HAL_PCD_EP_GetRxCount(PCD_HandleTypeDef *hpcd, uint8_t ep_addr)
{
  return PcdEpUsable(hpcd, ep_addr) ? hpcd->OUT_ep[ep_addr & 0x0FU].xfer_count : 0U;
}

/* The empty defaults: boards that set the controller's clock and pins here define them. */
__attribute__((weak)) void HAL_PCD_MspInit(PCD_HandleTypeDef *hpcd) { (void)hpcd; }
__attribute__((weak)) void HAL_PCD_MspDeInit(PCD_HandleTypeDef *hpcd) { (void)hpcd; }

void PcdResetEndpoints(PCD_HandleTypeDef *h, uint32_t controller_endpoints)
{
  if ((h->Init.dev_endpoints == 0U) || (h->Init.dev_endpoints > controller_endpoints)) {
    h->Init.dev_endpoints = controller_endpoints;
  }
  for (uint8_t i = 0U; i < PCD_EP_COUNT; i++) {
    h->IN_ep[i] = PCD_EPTypeDef{};
    h->IN_ep[i].num = i;
    h->IN_ep[i].is_in = 1U;
    h->IN_ep[i].tx_fifo_num = i;
    h->OUT_ep[i] = PCD_EPTypeDef{};
    h->OUT_ep[i].num = i;
  }
}

PCD_EPTypeDef *PcdBeginTransfer(PCD_HandleTypeDef *h, uint8_t ep_addr, uint8_t *buf, uint32_t len)
{
  if (!PcdEpUsable(h, ep_addr) || ((buf == nullptr) && (len != 0U))) {
    return nullptr;
  }
  PCD_EPTypeDef *ep = PcdEp(h, ep_addr);
  ep->xfer_buff = buf;
  ep->xfer_len = len;
  ep->xfer_size = len;
  ep->xfer_count = 0U;
  return ep;
}
#endif
