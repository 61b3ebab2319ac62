/* Communication dispatch: initialises the enabled transports, polls each for a complete
 * request, answers on the transport the last request came in on, and tells the XCP slave
 * the packet sizes of that transport. */
#include "boot.h"
#if (BOOT_COM_NET_ENABLE > 0)
#include "net.h"
#endif

#if (BOOT_COM_ENABLE > 0)

/* A transport's sizes are reported as configured, also when it is not enabled; a size the
 * board does not set is 0. */
#if defined(BOOT_COM_RS232_RX_MAX_DATA)
#define KVR_COM_RS232_RX_SIZE (BOOT_COM_RS232_RX_MAX_DATA)
#else
#define KVR_COM_RS232_RX_SIZE (0)
#endif
#if defined(BOOT_COM_RS232_TX_MAX_DATA)
#define KVR_COM_RS232_TX_SIZE (BOOT_COM_RS232_TX_MAX_DATA)
#else
#define KVR_COM_RS232_TX_SIZE (0)
#endif

namespace {

tComInterfaceId comActiveInterface = COM_IF_OTHER;

/* The request buffer, kept between calls. */
kvr_int8u xcpCtoReqPacket[BOOT_COM_RX_MAX_DATA];

struct tComPacketSizes {
  kvr_int16u rx;
  kvr_int16u tx;
};

/* Indexed by tComInterfaceId. */
constexpr tComPacketSizes comPacketSizes[] = {
  {KVR_COM_RS232_RX_SIZE, KVR_COM_RS232_TX_SIZE},        /* COM_IF_RS232 */
  {BOOT_COM_CAN_RX_MAX_DATA, BOOT_COM_CAN_TX_MAX_DATA},  /* COM_IF_CAN */
  {BOOT_COM_USB_RX_MAX_DATA, BOOT_COM_USB_TX_MAX_DATA},  /* COM_IF_USB */
  {BOOT_COM_NET_RX_MAX_DATA, BOOT_COM_NET_TX_MAX_DATA},  /* COM_IF_NET */
  {BOOT_COM_RX_MAX_DATA, BOOT_COM_TX_MAX_DATA},          /* COM_IF_OTHER */
};
ASSERT_CT(sizeof(comPacketSizes) / sizeof(comPacketSizes[0]) == COM_IF_OTHER + 1U);

const tComPacketSizes &ComActiveSizes(void)
{
  return comPacketSizes[(comActiveInterface <= COM_IF_OTHER) ? comActiveInterface : COM_IF_OTHER];
}

#if (BOOT_CORE_VERSION_1_4_0 > 0)
/* The older receive operations deliver a request without its length. */
void ComHandOver(tComInterfaceId id, kvr_bool received)
{
  if (received == KVR_TRUE) {
    comActiveInterface = id;
    XcpPacketReceived(xcpCtoReqPacket);
  }
}
#else
#if (BOOT_COM_NET_ENABLE > 0)
/* Set while a request that ComTask received is being handled. */
kvr_bool comRequestInProgress = KVR_FALSE;
/* The network was started during that request: it becomes active once the request's
 * response has gone out on the transport that carried the request. */
kvr_bool comNetActivationPending = KVR_FALSE;
#endif

/* `len` is read only after the receive call has filled it: the two are separate arguments
 * of one call, evaluated in no fixed order. */
void ComHandOver(tComInterfaceId id, kvr_bool received, const kvr_int8u *len)
{
  if (received == KVR_TRUE) {
    comActiveInterface = id;
#if (BOOT_COM_NET_ENABLE > 0)
    comRequestInProgress = KVR_TRUE;
#endif
    XcpPacketReceived(xcpCtoReqPacket, *len);
#if (BOOT_COM_NET_ENABLE > 0)
    comRequestInProgress = KVR_FALSE;
    if (comNetActivationPending == KVR_TRUE) {
      comNetActivationPending = KVR_FALSE;
      comActiveInterface = COM_IF_NET;
    }
#endif
  }
}
#endif

}  // namespace

void ComInit(void)
{
  XcpInit();
#if (BOOT_COM_CAN_ENABLE > 0)
  CanInit();
  comActiveInterface = COM_IF_CAN;
#endif
#if (BOOT_COM_RS232_ENABLE > 0)
  Rs232Init();
  comActiveInterface = COM_IF_RS232;
#endif
#if (BOOT_COM_USB_ENABLE > 0)
  UsbInit();
  comActiveInterface = COM_IF_USB;
#endif
#if (BOOT_COM_NET_ENABLE > 0) && (BOOT_COM_DEFERRED_INIT_ENABLE == 0)
  /* A network that is not deferred starts with the others. */
  NetInit();
  comActiveInterface = COM_IF_NET;
#endif
}

void ComTask(void)
{
#if (BOOT_CORE_VERSION_1_4_0 > 0)
#if (BOOT_COM_CAN_ENABLE > 0)
  ComHandOver(COM_IF_CAN, CanReceivePacket(xcpCtoReqPacket));
#endif
#if (BOOT_COM_RS232_ENABLE > 0)
  ComHandOver(COM_IF_RS232, Rs232ReceivePacket(xcpCtoReqPacket));
#endif
#if (BOOT_COM_USB_ENABLE > 0)
  ComHandOver(COM_IF_USB, UsbReceivePacket(xcpCtoReqPacket));
#endif
#else
  kvr_int8u len = 0;
#if (BOOT_COM_CAN_ENABLE > 0)
  ComHandOver(COM_IF_CAN, CanReceivePacket(xcpCtoReqPacket, &len), &len);
#endif
#if (BOOT_COM_RS232_ENABLE > 0)
  ComHandOver(COM_IF_RS232, Rs232ReceivePacket(xcpCtoReqPacket, &len), &len);
#endif
#if (BOOT_COM_USB_ENABLE > 0)
  ComHandOver(COM_IF_USB, UsbReceivePacket(xcpCtoReqPacket, &len), &len);
#endif
#if (BOOT_COM_NET_ENABLE > 0)
  /* Runs the TCP/IP stack; its call-back hands TCP requests to the XCP slave itself. */
  ComHandOver(COM_IF_NET, NetReceivePacket(xcpCtoReqPacket, &len), &len);
#endif
#endif
}

void ComFree(void)
{
#if (BOOT_COM_USB_ENABLE > 0)
  UsbFree();
#endif
}

void ComTransmitPacket(kvr_int8u *data, kvr_int16u len)
{
  switch (comActiveInterface) {
#if (BOOT_COM_CAN_ENABLE > 0)
    case COM_IF_CAN: CanTransmitPacket(data, (kvr_int8u)len); break;
#endif
#if (BOOT_COM_RS232_ENABLE > 0)
    case COM_IF_RS232: Rs232TransmitPacket(data, (kvr_int8u)len); break;
#endif
#if (BOOT_COM_USB_ENABLE > 0)
    case COM_IF_USB: UsbTransmitPacket(data, (kvr_int8u)len); break;
#endif
#if (BOOT_COM_NET_ENABLE > 0)
    case COM_IF_NET: NetTransmitPacket(data, (kvr_int8u)len); break;
#endif
    default: break;
  }
  /* Every transmit operation has handed the packet over (or queued it) when it returns. */
  XcpPacketTransmitted();
}

kvr_int16u ComGetActiveInterfaceMaxRxLen(void) { return ComActiveSizes().rx; }

kvr_int16u ComGetActiveInterfaceMaxTxLen(void) { return ComActiveSizes().tx; }

#if (BOOT_COM_NET_ENABLE > 0)
void ComSetActiveInterface(tComInterfaceId id) { comActiveInterface = id; }
#endif

kvr_bool ComIsConnected(void) { return (XcpIsConnected() != KVR_FALSE) ? KVR_TRUE : KVR_FALSE; }

#if (BOOT_CORE_VERSION_1_4_0 == 0)
void ComDeferredInit(void)
{
#if (BOOT_COM_NET_ENABLE > 0)
  NetDeferredInit();
  /* Called by a PROGRAM_RESET that could not start the program, its answer still goes to
   * the host that sent it; the network takes over right after. */
  if (comRequestInProgress == KVR_TRUE) {
    comNetActivationPending = KVR_TRUE;
  } else {
    comActiveInterface = COM_IF_NET;
  }
#endif
  BackDoorRestartTimer();
}
#endif

#endif /* BOOT_COM_ENABLE > 0 */
