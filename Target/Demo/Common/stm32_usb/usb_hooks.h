/* USB board hooks that several STM32 boards share. */
#ifndef KVR_STM32_USB_HOOKS_H
#define KVR_STM32_USB_HOOKS_H

#include "stm32_board.h"

/* A D+ pull-up switched by a port pin: driven low to attach the device, high to detach it. */
inline void Stm32UsbPullupSwitch(const tStm32Pin &pin, kvr_bool connect)
{
  if (connect == KVR_TRUE) {
    LL_GPIO_ResetOutputPin(Stm32Port(pin.port), pin.pin);
  } else {
    LL_GPIO_SetOutputPin(Stm32Port(pin.port), pin.pin);
  }
}

#endif /* KVR_STM32_USB_HOOKS_H */
