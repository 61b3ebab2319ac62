/* The vendor-specific bulk class of the STM32 USB boards: one interface with bulk IN 0x81
 * and bulk OUT 0x01 of 64 bytes each, whose data and start-of-frame events feed the USB
 * transport's pipe functions. */
#ifndef KVR_USBD_BULK_H
#define KVR_USBD_BULK_H

#include "usbd_def.h"

extern USBD_ClassTypeDef USBD_Bulk;

/* The class's 64-byte bulk OUT receive buffer. */
uint8_t *USBD_Bulk_GetRxBufferPtr(void);

/* For the board's low-level layer: an IN transfer on the bulk endpoint has been started. */
void USBD_Bulk_InStarted(void);

#endif /* KVR_USBD_BULK_H */
