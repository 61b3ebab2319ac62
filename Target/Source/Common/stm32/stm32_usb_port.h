/* What distinguishes one STM32 family's USB transport from another, as data: each port
 * folder's usb.cpp defines `stm32UsbPort`; the shared transport in usb_transport.cpp reads it.
 * The transport's device handle is shared with the board's USB device glue. */
#ifndef KVR_STM32_USB_PORT_H
#define KVR_STM32_USB_PORT_H

#include "kvr_types.h"
#include "usbd_def.h"

struct tStm32UsbPort {
  /* KVR_TRUE on the OTG core (F4, F7): the transport itself attaches the device through
   * UsbConnectHook when it starts and detaches it last when it stops; on the FS device
   * controller (F1, F3) the glue reports every connection change of the PCD driver instead. */
  kvr_bool driver_calls_connect_hook;
};

extern const tStm32UsbPort stm32UsbPort;

/* The USB device library's handle of the full-speed device. */
extern USBD_HandleTypeDef hUsbDeviceFS;

/* Pipe functions the board's bulk class calls from its data and start-of-frame events. */
void UsbTransmitPipeBulkIN(void);
void UsbReceivePipeBulkOUT(kvr_int8u epnum);

#endif /* KVR_STM32_USB_PORT_H */
