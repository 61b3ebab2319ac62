/* Endpoint bookkeeping that both PCD drivers share (not part of the HAL's API): the handle's
 * endpoint records by address and the start of a transfer on one. */
#ifndef KVR_STM32_HAL_PCD_EP_H
#define KVR_STM32_HAL_PCD_EP_H

#include "stm32_hal_pcd.h"

/* The record of endpoint `ep_addr` (bit 7: IN). */
inline PCD_EPTypeDef *PcdEp(PCD_HandleTypeDef *h, uint8_t ep_addr)
{
  return ((ep_addr & 0x80U) != 0U) ? &h->IN_ep[ep_addr & 0x0FU] : &h->OUT_ep[ep_addr & 0x0FU];
}

/* An endpoint the controller serves; HAL_PCD_Init bounds dev_endpoints by the controller. */
inline bool PcdEpUsable(const PCD_HandleTypeDef *h, uint8_t ep_addr)
{
  return (h != nullptr) && ((ep_addr & 0x0FU) < h->Init.dev_endpoints);
}

/* Every endpoint record cleared, with its number and direction; dev_endpoints bounded. */
void PcdResetEndpoints(PCD_HandleTypeDef *h, uint32_t controller_endpoints);

/* The record of a transfer of `len` bytes at `buf` on `ep_addr`, or null when the endpoint or
 * the buffer is not usable. */
PCD_EPTypeDef *PcdBeginTransfer(PCD_HandleTypeDef *h, uint8_t ep_addr, uint8_t *buf, uint32_t len);

#endif /* KVR_STM32_HAL_PCD_EP_H */
