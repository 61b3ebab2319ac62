/* DHCP client as an explicit step sequence: `pt` names the step to resume at, so each
 * call of dhcpc_appcall runs until the client waits again and returns. */
#include "dhcpc.h"

#include <string.h>

#include "uip.h"

namespace {

/* Message types (option 53). */
constexpr u8_t DHCPDISCOVER = 1;
constexpr u8_t DHCPOFFER = 2;
constexpr u8_t DHCPREQUEST = 3;
constexpr u8_t DHCPACK = 5;

constexpr u8_t BOOTP_REQUEST = 1;
constexpr u8_t BOOTP_REPLY = 2;
constexpr u8_t HTYPE_ETHERNET = 1;
constexpr u16_t BOOTP_BROADCAST = 0x8000;

constexpr u8_t DHCP_OPTION_PAD = 0;
constexpr u8_t DHCP_OPTION_SUBNET_MASK = 1;
constexpr u8_t DHCP_OPTION_ROUTER = 3;
constexpr u8_t DHCP_OPTION_DNS_SERVER = 6;
constexpr u8_t DHCP_OPTION_REQ_IPADDR = 50;
constexpr u8_t DHCP_OPTION_LEASE_TIME = 51;
constexpr u8_t DHCP_OPTION_MSG_TYPE = 53;
constexpr u8_t DHCP_OPTION_SERVER_ID = 54;
constexpr u8_t DHCP_OPTION_REQ_LIST = 55;
constexpr u8_t DHCP_OPTION_END = 255;

/* The client's transaction identifier, the same in every message. */
constexpr u8_t kXid[4] = {0xAD, 0xDE, 0x12, 0x23};
constexpr u8_t kMagicCookie[4] = {99, 130, 83, 99};

/* Offsets in a BOOTP message. */
constexpr u16_t kOp = 0, kHtype = 1, kHlen = 2, kHops = 3, kXidOff = 4, kSecs = 8, kFlags = 10;
constexpr u16_t kCiaddr = 12, kYiaddr = 16, kChaddr = 28, kChaddrLen = 16, kCookie = 236, kOptions = 240;

constexpr clock_time_t kFirstInterval = 1000;
constexpr clock_time_t kDiscoverLimit = 60000;
constexpr clock_time_t kRequestLimit = 10000;
constexpr clock_time_t kRequestStep = 1000;
constexpr u32_t kLargestDelay = 0x7FFFFFFFU;

/* Where the step sequence resumes. */
enum : u16_t { kStart = 0, kDiscover, kWaitOffer, kRequest, kWaitAck, kWaitRenewal };

struct dhcpc_state s;

u8_t *Msg(void) { return static_cast<u8_t *>(uip_appdata); }

/* The fixed part of a request: every field but the options. Returns the options' start. */
u8_t *create_msg(void)
{
  u8_t *m = Msg();
  memset(m, 0, kOptions);
  m[kOp] = BOOTP_REQUEST;
  m[kHtype] = HTYPE_ETHERNET;
  m[kHlen] = (u8_t)s.mac_len;
  m[kHops] = 0;
  memcpy(&m[kXidOff], kXid, 4);
  m[kSecs] = 0;
  m[kFlags] = (u8_t)(BOOTP_BROADCAST >> 8);
  m[kFlags + 1] = (u8_t)BOOTP_BROADCAST;
  memcpy(&m[kCiaddr], uip_hostaddr, 4);
  memcpy(&m[kChaddr], s.mac_addr, (size_t)s.mac_len);
  memcpy(&m[kCookie], kMagicCookie, 4);
  return &m[kOptions];
}

u8_t *add_msg_type(u8_t *p, u8_t type)
{
  *p++ = DHCP_OPTION_MSG_TYPE;
  *p++ = 1;
  *p++ = type;
  return p;
}

u8_t *add_server_id(u8_t *p)
{
  *p++ = DHCP_OPTION_SERVER_ID;
  *p++ = 4;
  memcpy(p, s.serverid, 4);
  return p + 4;
}

u8_t *add_req_ipaddr(u8_t *p)
{
  *p++ = DHCP_OPTION_REQ_IPADDR;
  *p++ = 4;
  memcpy(p, s.ipaddr, 4);
  return p + 4;
}

u8_t *add_req_options(u8_t *p)
{
  *p++ = DHCP_OPTION_REQ_LIST;
  *p++ = 3;
  *p++ = DHCP_OPTION_SUBNET_MASK;
  *p++ = DHCP_OPTION_ROUTER;
  *p++ = DHCP_OPTION_DNS_SERVER;
  return p;
}

u8_t *add_end(u8_t *p)
{
  *p++ = DHCP_OPTION_END;
  return p;
}

void send_discover(void)
{
  u8_t *end = add_end(add_req_options(add_msg_type(create_msg(), DHCPDISCOVER)));
  uip_send(uip_appdata, (int)(end - Msg()));
}

void send_request(void)
{
  u8_t *end = add_end(add_req_ipaddr(add_server_id(add_msg_type(create_msg(), DHCPREQUEST))));
  uip_send(uip_appdata, (int)(end - Msg()));
}

/* The options from `p` to `end`. Pads are single bytes; an option whose data would pass
 * the end of the datagram ends the scan unused; address options need at least 4 bytes. */
u8_t parse_options(const u8_t *p, const u8_t *end)
{
  u8_t type = 0;
  while (p < end) {
    const u8_t code = p[0];
    if (code == DHCP_OPTION_END) break;
    if (code == DHCP_OPTION_PAD) {
      ++p;
      continue;
    }
    if (end - p < 2) break;
    const u8_t len = p[1];
    const u8_t *data = p + 2;
    if (end - data < len) break;
    switch (code) {
      case DHCP_OPTION_SUBNET_MASK:
        if (len >= 4) memcpy(s.netmask, data, 4);
        break;
      case DHCP_OPTION_ROUTER:
        if (len >= 4) memcpy(s.default_router, data, 4);
        break;
      case DHCP_OPTION_DNS_SERVER:
        if (len >= 4) memcpy(s.dnsaddr, data, 4);
        break;
      case DHCP_OPTION_LEASE_TIME:
        if (len >= 4) memcpy(s.lease_time, data, 4);
        break;
      case DHCP_OPTION_SERVER_ID:
        if (len >= 4) memcpy(s.serverid, data, 4);
        break;
      case DHCP_OPTION_MSG_TYPE:
        if (len >= 1) type = data[0];
        break;
      default: break;
    }
    p = data + len;
  }
  return type;
}

/* The message type of a reply to this client in the received datagram, 0 for anything
 * else (too short for its fixed fields, not a reply, another transaction or client). */
u8_t parse_msg(void)
{
  const u8_t *m = Msg();
  const u16_t len = uip_datalen();
  if (len < kOptions) return 0;
  if (m[kOp] != BOOTP_REPLY || memcmp(&m[kXidOff], kXid, 4) != 0 ||
      memcmp(&m[kChaddr], s.mac_addr, (size_t)s.mac_len) != 0) {
    return 0;
  }
  memcpy(s.ipaddr, &m[kYiaddr], 4);
  return parse_options(&m[kOptions], m + len);
}

/* Half the lease in milliseconds, at most the largest positive clock_time_t. */
clock_time_t lease_renew_time(void)
{
  const u32_t lease = ((u32_t)htons(s.lease_time[0]) << 16) | htons(s.lease_time[1]);
  const uint64_t ms = (uint64_t)(lease >> 1) * 1000U;
  return (clock_time_t)((ms > kLargestDelay) ? kLargestDelay : ms);
}

/* A datagram has arrived in this call, or the wait's time is up. */
bool WaitOver(void) { return uip_newdata() || timer_expired(&s.timer); }

void handle_dhcp(void)
{
  for (;;) {
    switch (s.pt) {
      case kStart:
        s.state = DHCPC_STATE_DISCOVERING;
        s.ticks = kFirstInterval;
        s.pt = kDiscover;
        break;
      case kDiscover:
        send_discover();
        timer_set(&s.timer, s.ticks);
        s.pt = kWaitOffer;
        return;
      case kWaitOffer:
        if (!WaitOver()) return;
        if (uip_newdata() && parse_msg() == DHCPOFFER) {
          s.state = DHCPC_STATE_OFFER_RECEIVED;
          s.ticks = kFirstInterval;
          s.pt = kRequest;
        } else {
          if (s.ticks < kDiscoverLimit) s.ticks *= 2;
          s.pt = kDiscover;
        }
        break;
      case kRequest:
        send_request();
        timer_set(&s.timer, s.ticks);
        s.pt = kWaitAck;
        return;
      case kWaitAck:
        if (!WaitOver()) return;
        if (uip_newdata() && parse_msg() == DHCPACK) {
          s.state = DHCPC_STATE_CONFIG_RECEIVED;
          dhcpc_configured(&s);
          s.ticks = lease_renew_time();
          timer_set(&s.timer, s.ticks);
          s.pt = kWaitRenewal;
          return;
        }
        if (s.ticks <= kRequestLimit) {
          s.ticks += kRequestStep;
          s.pt = kRequest;
          break;
        }
        /* Eleven requests unanswered: the next call starts over with a discovery. */
        s.pt = kStart;
        return;
      case kWaitRenewal:
        if (!timer_expired(&s.timer)) return;
        s.state = DHCPC_STATE_OFFER_RECEIVED;
        s.ticks = kFirstInterval;
        dhcpc_request();
        dhcpc_unconfigured();
        s.pt = kRequest;
        break;
      default:
        s.pt = kStart;
        break;
    }
  }
}

}  // namespace

void dhcpc_init(const void *mac_addr, int mac_len)
{
  memset(&s, 0, sizeof(s));
  s.mac_addr = mac_addr;
  s.mac_len = (mac_len < 0) ? 0 : ((mac_len > kChaddrLen) ? kChaddrLen : mac_len);
  s.state = DHCPC_STATE_INITIAL;
  uip_ipaddr_t broadcast;
  uip_ipaddr(broadcast, 255, 255, 255, 255);
  s.conn = uip_udp_new(&broadcast, HTONS(67));
  if (s.conn != nullptr) uip_udp_bind(s.conn, HTONS(68));
  s.pt = kStart;
}

void dhcpc_request(void)
{
  uip_ipaddr_t any;
  uip_ipaddr(any, 0, 0, 0, 0);
  uip_sethostaddr(any);
}

void dhcpc_appcall(void)
{
  /* Only the client's own connection; with none the client never runs. */
  if (s.conn == nullptr || uip_udp_conn != s.conn) return;
  handle_dhcp();
}

void dhcpc_configured(const struct dhcpc_state *st)
{
  uip_sethostaddr(st->ipaddr);
  uip_setnetmask(st->netmask);
  uip_setdraddr(st->default_router);
}

void dhcpc_unconfigured(void) {}

#if defined(KVR_HOST_BUILD)
const struct dhcpc_state *dhcpc_host_state(void) { return &s; }
#endif
