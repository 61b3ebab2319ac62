/* USB transport of the STM32F3 port: the full-speed device controller; the board glue reports its connection changes.
 * The transport itself is the shared one in Common/stm32/usb_transport.cpp. */
#include "boot.h"

#if (BOOT_COM_USB_ENABLE > 0)
#include "stm32_usb_port.h"

extern constexpr tStm32UsbPort stm32UsbPort = {KVR_FALSE};
#endif
