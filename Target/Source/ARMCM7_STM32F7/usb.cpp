/* USB transport of the STM32F7 port: the OTG full-speed core; the transport attaches and detaches the device itself.
 * The transport itself is the shared one in Common/stm32/usb_transport.cpp. */
#include "boot.h"

#if (BOOT_COM_USB_ENABLE > 0)
#include "stm32_usb_port.h"

extern constexpr tStm32UsbPort stm32UsbPort = {KVR_TRUE};
#endif
