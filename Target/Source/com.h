/* Communication dispatch between the XCP slave and the enabled transports. */
#ifndef KVR_COM_H
#define KVR_COM_H

#if (BOOT_COM_ENABLE > 0)

/* Transport of the current exchange. */
typedef kvr_int8u tComInterfaceId;
#define COM_IF_RS232 (0U)
#define COM_IF_CAN   (1U)
#define COM_IF_USB   (2U)
#define COM_IF_NET   (3U)
#define COM_IF_OTHER (4U)

void            ComInit(void);
void            ComTask(void);
void            ComFree(void);
void            ComTransmitPacket(kvr_int8u *data, kvr_int16u len);
kvr_int16u      ComGetActiveInterfaceMaxRxLen(void);
kvr_int16u      ComGetActiveInterfaceMaxTxLen(void);
kvr_bool        ComIsConnected(void);
#if (BOOT_CORE_VERSION_1_4_0 == 0)
void            ComDeferredInit(void);
#endif
#if (BOOT_COM_NET_ENABLE > 0)
/* A transport that hands a request to the XCP slave itself (the network's call-back)
 * makes itself the interface its response goes to. */
void            ComSetActiveInterface(tComInterfaceId id);
#endif

#endif /* BOOT_COM_ENABLE > 0 */

/* Largest request and response of the enabled transports, at least 1: start at 1 and take
 * each enabled transport's size that is larger. */
#define KVR_COM_MAX(a, b) (((a) > (b)) ? (a) : (b))

#if (BOOT_COM_CAN_ENABLE > 0)
#define KVR_COM_RX_CAN BOOT_COM_CAN_RX_MAX_DATA
#define KVR_COM_TX_CAN BOOT_COM_CAN_TX_MAX_DATA
#else
#define KVR_COM_RX_CAN 0
#define KVR_COM_TX_CAN 0
#endif
#if (BOOT_COM_RS232_ENABLE > 0)
#define KVR_COM_RX_RS232 BOOT_COM_RS232_RX_MAX_DATA
#define KVR_COM_TX_RS232 BOOT_COM_RS232_TX_MAX_DATA
#else
#define KVR_COM_RX_RS232 0
#define KVR_COM_TX_RS232 0
#endif
#if (BOOT_COM_USB_ENABLE > 0)
#define KVR_COM_RX_USB BOOT_COM_USB_RX_MAX_DATA
#define KVR_COM_TX_USB BOOT_COM_USB_TX_MAX_DATA
#else
#define KVR_COM_RX_USB 0
#define KVR_COM_TX_USB 0
#endif
#if (BOOT_COM_NET_ENABLE > 0)
#define KVR_COM_RX_NET BOOT_COM_NET_RX_MAX_DATA
#define KVR_COM_TX_NET BOOT_COM_NET_TX_MAX_DATA
#else
#define KVR_COM_RX_NET 0
#define KVR_COM_TX_NET 0
#endif

#define BOOT_COM_RX_MAX_DATA \
  KVR_COM_MAX(KVR_COM_MAX(KVR_COM_MAX(KVR_COM_MAX(1, KVR_COM_RX_CAN), KVR_COM_RX_RS232), KVR_COM_RX_USB), KVR_COM_RX_NET)
#define BOOT_COM_TX_MAX_DATA \
  KVR_COM_MAX(KVR_COM_MAX(KVR_COM_MAX(KVR_COM_MAX(1, KVR_COM_TX_CAN), KVR_COM_TX_RS232), KVR_COM_TX_USB), KVR_COM_TX_NET)

#endif /* KVR_COM_H */
