/* The STM32 families the ports serve. The build passes the family of a port as the compile
 * definition KVR_STM32_FAMILY, set to one of these (cmake: kvr_stm32_family). */
#ifndef KVR_STM32_FAMILY_H
#define KVR_STM32_FAMILY_H

#define KVR_STM32_F0 (0)
#define KVR_STM32_G0 (1)
#define KVR_STM32_F1 (2)
#define KVR_STM32_F2 (3)
#define KVR_STM32_F3 (4)
#define KVR_STM32_F4 (5)
#define KVR_STM32_L4 (6)
#define KVR_STM32_F7 (7)

#ifndef KVR_STM32_FAMILY
#error "KVR_STM32_FAMILY is not set (the build passes it for the port's family)"
#endif

/* Families whose USARTs have the older register layout (SR, DR; stm32_usart_regs.h). */
#define KVR_STM32_USART_SR_LAYOUT \
  ((KVR_STM32_FAMILY == KVR_STM32_F1) || (KVR_STM32_FAMILY == KVR_STM32_F2) || (KVR_STM32_FAMILY == KVR_STM32_F4))
/* Families with two bxCAN controllers, CAN1 and CAN2, sharing 28 filter banks. */
#define KVR_STM32_HAS_CAN2 \
  ((KVR_STM32_FAMILY == KVR_STM32_F2) || (KVR_STM32_FAMILY == KVR_STM32_F4) || (KVR_STM32_FAMILY == KVR_STM32_F7))
/* Families whose USB device is the OTG full-speed core; the others with USB (F1, F3) have
 * the full-speed device controller with packet memory. */
#define KVR_STM32_USB_OTG ((KVR_STM32_FAMILY == KVR_STM32_F4) || (KVR_STM32_FAMILY == KVR_STM32_F7))
#define KVR_STM32_USB_FS  ((KVR_STM32_FAMILY == KVR_STM32_F1) || (KVR_STM32_FAMILY == KVR_STM32_F3))

#endif /* KVR_STM32_FAMILY_H */
