/* What a USB board tells its device glue, as data: each of the STM32 USB boards defines
 * `usbBoard` in its Boot folder. The controller kind follows from the family: the full-speed
 * device controller with packet memory on STM32F1 and STM32F3, the OTG full-speed core on
 * STM32F4 and STM32F7. */
#ifndef KVR_USB_BOARD_H
#define KVR_USB_BOARD_H

#include "kvr_types.h"

/* One vendor and product identifier for every USB board of the system: pid.codes' open
 * vendor identifier with its test product identifier (see the README). */
#define KVR_USB_VENDOR_ID  (0x1209U)
#define KVR_USB_PRODUCT_ID (0x0001U)

struct tUsbBoard {
  kvr_int16u bcd_usb;          /* bcdUSB of the device and device qualifier descriptors */
  kvr_int16u bcd_device;       /* bcdDevice of the device descriptor */
  kvr_addr   unique_id;        /* the chip's unique device identifier; 0: the fixed serial */
  const char *fixed_serial;    /* 12 characters, served when unique_id is 0 */
  kvr_int32u dev_endpoints;    /* PCD init record */
  kvr_int32u ep0_mps;
  kvr_int32u phy_itface;
};

extern const tUsbBoard usbBoard;

#endif /* KVR_USB_BOARD_H */
