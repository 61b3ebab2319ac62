/* Port operations: the USB transport. */
#ifndef KVR_USB_H
#define KVR_USB_H

#if (BOOT_COM_USB_ENABLE > 0)
void     UsbInit(void);
void     UsbTransmitPacket(kvr_int8u *data, kvr_int8u len);
#if (BOOT_CORE_VERSION_1_4_0 > 0)
/* The older interface generation delivers a request without its length. */
kvr_bool UsbReceivePacket(kvr_int8u *data);
#else
kvr_bool UsbReceivePacket(kvr_int8u *data, kvr_int8u *len);
#endif
void     UsbFree(void);

/* Board hooks the USB layers call: attach (KVR_TRUE) or detach the device from the bus, and
 * notifications of bus suspend and resume. Each may be called repeatedly and returns at once. */
void     UsbConnectHook(kvr_bool connect);
void     UsbEnterLowPowerModeHook(void);
void     UsbLeaveLowPowerModeHook(void);
#endif

#endif /* KVR_USB_H */
