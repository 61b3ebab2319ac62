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

namespace {

constexpr u16_t kNetPort = 1000;
constexpr kvr_int32u kPeriodicIntervalMs = 500U;
constexpr kvr_int32u kArpIntervalMs = 10000U;
constexpr kvr_int32u kBackdoorExtensionMs = 10000U;
constexpr u16_t kEthTypeOffset = 12U;
constexpr u16_t kEthHeaderLen = 14U;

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

/* What the stack left in uip_buf goes out; IP packets get their Ethernet header first. */
void NetSendIfAny(bool ip)
{
  if (uip_len > 0U) {
    if (ip) uip_arp_out();
    if (uip_len > 0U) netdev_send();
    uip_len = 0U;
  }
}

bool NetConnectionEstablished(void)
{
  return (uip_conn != KVR_NULL) && ((uip_conn->tcpstateflags & UIP_TS_MASK) == UIP_ESTABLISHED);
}

void NetServerTask(void)
{
  const unsigned int len = netdev_read();
  /* A frame too short for its Ethernet header, or longer than the buffer, is no packet. */
  if (len >= kEthHeaderLen && len <= sizeof(uip_buf)) {
    uip_len = (u16_t)len;
    const u16_t type = (u16_t)((uip_buf[kEthTypeOffset] << 8) | uip_buf[kEthTypeOffset + 1U]);
    if (type == UIP_ETHTYPE_IP) {
      uip_input();
      NetSendIfAny(true);
    } else if (type == UIP_ETHTYPE_ARP) {
      uip_arp_arpin();
      NetSendIfAny(false);
    }
  }
  uip_len = 0U;

  if (NetDeadlineReached(periodicTimerTimeOut)) {
    periodicTimerTimeOut += kPeriodicIntervalMs;
    for (int i = 0; i < UIP_CONNS; ++i) {
      uip_periodic(i);
      NetSendIfAny(true);
    }
    for (int i = 0; i < UIP_UDP_CONNS; ++i) {
      uip_udp_periodic(i);
      NetSendIfAny(true);
    }
  }
  if (NetDeadlineReached(ARPTimerTimeOut)) {
    ARPTimerTimeOut += kArpIntervalMs;
    uip_arp_timer();
  }
#if (BOOT_COM_NET_DIRECT_SEND_ENABLE == 0)
  /* The poll sends a queued response. */
  for (int i = 0; i < UIP_CONNS; ++i) {
    uip_poll_conn(&uip_conns[i]);
    NetSendIfAny(true);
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
  uip_init();
  uip_ipaddr_t addr;
  uip_ipaddr(addr, 0, 0, 0, 0);
  uip_sethostaddr(addr);
  uip_setdraddr(addr);
  uip_setnetmask(addr);
  uip_listen(HTONS(kNetPort));
  netdev_init_mac();
  netdev_get_mac(macAddress.addr);
  dhcpc_init(macAddress.addr, 6);
  dhcpc_request();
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
  if (netInAppCall == KVR_FALSE) return;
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
  if (uip_newdata()) {
    s->dto_len = 0U;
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
