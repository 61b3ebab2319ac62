/* TCP transport: the TCP/IP stack on the board's Ethernet device, the address from the
 * DHCP client, XCP packets framed in TCP segments on port 1000. Each request segment is
 * 4 header bytes (ignored) and the XCP command; each response 4 bytes of counter
 * (little-endian, 1 for the first response on a connection) and the XCP response. */
#include "boot.h"

#if (BOOT_COM_NET_ENABLE > 0)
#include <string.h>

#include "dhcpc.h"
#include "net.h"
#include "netdev.h"
#include "uip.h"
#include "uip_arp.h"
#include "uip_netdev.h"

namespace {

constexpr u16_t kNetPort = 1000;
constexpr kvr_int32u kPeriodicIntervalMs = 500U;
constexpr kvr_int32u kArpIntervalMs = 10000U;
constexpr kvr_int32u kBackdoorExtensionMs = 10000U;

kvr_bool netInitializedFlag = KVR_FALSE;
kvr_bool netInitializationDeferred = (BOOT_COM_DEFERRED_INIT_ENABLE > 0) ? KVR_TRUE : KVR_FALSE;
kvr_int32u periodicTimerTimeOut;
kvr_int32u ARPTimerTimeOut;
struct uip_eth_addr macAddress;
#if (BOOT_COM_NET_DIRECT_SEND_ENABLE > 0)
/* Set while the stack runs NetApp: only then can a response be handed to the stack. */
kvr_bool netInAppCall = KVR_FALSE;
#endif

/* The deadline has been reached; correct across the wrap of the millisecond counter. */
bool NetDeadlineReached(kvr_int32u deadline) { return (kvr_int32s)(TimerGet() - deadline) >= 0; }

bool NetConnectionEstablished(void)
{
  return (uip_conn != KVR_NULL) && ((uip_conn->tcpstateflags & UIP_TS_MASK) == UIP_ESTABLISHED);
}

void NetServerTask(void)
{
  uip_netdev_input();
  if (NetDeadlineReached(periodicTimerTimeOut)) {
    periodicTimerTimeOut += kPeriodicIntervalMs;
    uip_netdev_periodic();
  }
  if (NetDeadlineReached(ARPTimerTimeOut)) {
    ARPTimerTimeOut += kArpIntervalMs;
    uip_arp_timer();
  }
#if (BOOT_COM_NET_DIRECT_SEND_ENABLE == 0)
  /* The poll sends a queued response. */
  for (int i = 0; i < UIP_CONNS; ++i) {
    uip_poll_conn(&uip_conns[i]);
    uip_netdev_send(true);
  }
#endif
}

/* New data on the connection: one XCP command behind the 4 header bytes. A segment without
 * a command byte, or with more than the transport carries, is dropped. */
void NetHandOverRequest(void)
{
  const u16_t len = uip_datalen();
  if (len <= NET_XCP_HEADER_LEN || len - NET_XCP_HEADER_LEN > BOOT_COM_NET_RX_MAX_DATA) return;
  /* The response goes back over TCP, whatever carried the last request before. */
  ComSetActiveInterface(COM_IF_NET);
  XcpPacketReceived(static_cast<kvr_int8u *>(uip_appdata) + NET_XCP_HEADER_LEN,
                    (kvr_int8u)(len - NET_XCP_HEADER_LEN));
}

}  // namespace

void NetInit(void)
{
  if (netInitializationDeferred == KVR_TRUE) return;
  netdev_init();
  periodicTimerTimeOut = TimerGet() + kPeriodicIntervalMs;
  ARPTimerTimeOut = TimerGet() + kArpIntervalMs;
  uip_netdev_start(kNetPort, &macAddress);
  if (BackDoorGetExtension() < kBackdoorExtensionMs) BackDoorSetExtension(kBackdoorExtensionMs);
  netInitializedFlag = KVR_TRUE;
}

void NetDeferredInit(void)
{
  netInitializationDeferred = KVR_FALSE;
  if (netInitializedFlag == KVR_FALSE) NetInit();
}

kvr_bool NetReceivePacket(kvr_int8u *data, kvr_int8u *len)
{
  (void)data;
  (void)len;
  if (netInitializedFlag == KVR_TRUE) NetServerTask();
  return KVR_FALSE;
}

void NetTransmitPacket(kvr_int8u *data, kvr_int8u len)
{
  /* Without a connection (nothing started yet, or a response to a request that came on
   * another transport) there is nobody to send it to. */
  if (netInitializedFlag == KVR_FALSE || !NetConnectionEstablished()) return;
#if (BOOT_COM_NET_DIRECT_SEND_ENABLE > 0)
  /* Only the stack's call-back can send; a response held unsent would block the next request. */
  if (netInAppCall == KVR_FALSE) return;
#endif
  if (len > BOOT_COM_NET_TX_MAX_DATA) len = BOOT_COM_NET_TX_MAX_DATA;
  struct net_state *s = &uip_conn->appstate;
  const kvr_int32u counter = s->dto_counter;
  s->dto_data[0] = (kvr_int8u)counter;
  s->dto_data[1] = (kvr_int8u)(counter >> 8);
  s->dto_data[2] = (kvr_int8u)(counter >> 16);
  s->dto_data[3] = (kvr_int8u)(counter >> 24);
  memcpy(&s->dto_data[NET_XCP_HEADER_LEN], data, len);
  s->dto_len = (kvr_int16u)(len + NET_XCP_HEADER_LEN);
#if (BOOT_COM_NET_DIRECT_SEND_ENABLE > 0)
  uip_send(s->dto_data, s->dto_len);
#else
  s->dto_tx_req = KVR_TRUE;
#endif
  s->dto_counter = counter + 1U;
}

void NetApp(void)
{
  struct net_state *s = &uip_conn->appstate;
  if (uip_connected()) {
    s->dto_counter = 1U;
    s->dto_len = 0U;
#if (BOOT_COM_NET_DIRECT_SEND_ENABLE == 0)
    s->dto_tx_req = KVR_FALSE;
    s->dto_tx_pending = KVR_FALSE;
#endif
    return;
  }
#if (BOOT_COM_NET_DIRECT_SEND_ENABLE > 0)
  if (uip_acked()) {
    s->dto_len = 0U;
  } else if (uip_rexmit()) {
    if (s->dto_len != 0U) uip_send(s->dto_data, s->dto_len);
  }
  /* A request while the previous response is unacknowledged is the host's repeat of a lost
   * response's request: dropped, the retransmission answers it, nothing runs twice. */
  if (uip_newdata() && s->dto_len == 0U) {
    netInAppCall = KVR_TRUE;
    NetHandOverRequest();
    netInAppCall = KVR_FALSE;
  }
#else
  if (uip_acked()) s->dto_tx_pending = KVR_FALSE;
  if (uip_rexmit() && s->dto_tx_pending == KVR_TRUE) uip_send(s->dto_data, s->dto_len);
  if (uip_poll() && s->dto_tx_req == KVR_TRUE) {
    s->dto_tx_req = KVR_FALSE;
    if (s->dto_len != 0U) {
      s->dto_tx_pending = KVR_TRUE;
      uip_send(s->dto_data, s->dto_len);
    }
  }
  /* A request while the previous response is unacknowledged is dropped; the host repeats it. */
  if (uip_newdata() && s->dto_tx_pending == KVR_FALSE) NetHandOverRequest();
#endif
}

#if defined(KVR_HOST_BUILD)
void NetHostReset(void)
{
  netInitializedFlag = KVR_FALSE;
  netInitializationDeferred = (BOOT_COM_DEFERRED_INIT_ENABLE > 0) ? KVR_TRUE : KVR_FALSE;
  uip_init();
  uip_arp_init();
}
#endif

#endif /* BOOT_COM_NET_ENABLE > 0 */
