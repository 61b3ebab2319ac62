/* The standard requests of the USB device core, by recipient (used by usbd_core.cpp). */
#ifndef KVR_USBD_CTLREQ_H
#define KVR_USBD_CTLREQ_H

#include "usbd_core.h"

void USBD_ParseSetupRequest(USBD_SetupReqTypedef *req, const uint8_t *pdata);
void USBD_StdDevReq(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req);
void USBD_StdItfReq(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req);
void USBD_StdEPReq(USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req);

#endif /* KVR_USBD_CTLREQ_H */
