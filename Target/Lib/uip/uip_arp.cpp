/* ARP (RFC 826) over Ethernet for the stack: a small table of next hops, answers for the
 * host address, and the Ethernet header of outgoing IP packets. */
#include "uip_arp.h"

#include <string.h>

#include "uip_buf_access.h"

struct uip_eth_addr uip_ethaddr;

namespace {

constexpr u16_t kEthDst = 0;
constexpr u16_t kEthSrc = 6;
constexpr u16_t kEthType = 12;
constexpr u16_t kEthHdr = 14;
/* ARP packet fields, from the end of the Ethernet header. */
constexpr u16_t kArpHwType = kEthHdr + 0;
constexpr u16_t kArpProto = kEthHdr + 2;
constexpr u16_t kArpHwLen = kEthHdr + 4;
constexpr u16_t kArpProtoLen = kEthHdr + 5;
constexpr u16_t kArpOpcode = kEthHdr + 6;
constexpr u16_t kArpSha = kEthHdr + 8;
constexpr u16_t kArpSpa = kEthHdr + 14;
constexpr u16_t kArpTha = kEthHdr + 18;
constexpr u16_t kArpTpa = kEthHdr + 24;
constexpr u16_t kArpFrame = kEthHdr + 28;
constexpr u16_t kIpDst = kEthHdr + 16;
constexpr u16_t kArpHwEthernet = 1;
constexpr u16_t kArpRequest = 1;
constexpr u16_t kArpReply = 2;

struct ArpEntry {
  uip_ipaddr_t ipaddr;
  struct uip_eth_addr ethaddr;
  u8_t time;
};

ArpEntry arp_table[UIP_ARPTAB_SIZE];
/* Ticks of uip_arp_timer; entry ages are differences of this 8-bit count, so they survive
 * its wrap. */
u8_t arptime;

const u8_t kBroadcastMac[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

bool IsZero(const uip_ipaddr_t a) { return a[0] == 0 && a[1] == 0; }

/* Records (or refreshes) the Ethernet address of `ip`; a full table gives up its oldest entry. */
void Update(const uip_ipaddr_t ip, const u8_t *mac)
{
  for (ArpEntry &e : arp_table) {
    if (!IsZero(e.ipaddr) && uip_ipaddr_cmp(e.ipaddr, ip)) {
      memcpy(e.ethaddr.addr, mac, 6);
      e.time = arptime;
      return;
    }
  }
  ArpEntry *slot = nullptr;
  for (ArpEntry &e : arp_table) {
    if (IsZero(e.ipaddr)) {
      slot = &e;
      break;
    }
  }
  if (slot == nullptr) {
    slot = &arp_table[0];
    for (ArpEntry &e : arp_table) {
      if ((u8_t)(arptime - e.time) > (u8_t)(arptime - slot->time)) slot = &e;
    }
  }
  uip_ipaddr_copy(slot->ipaddr, ip);
  memcpy(slot->ethaddr.addr, mac, 6);
  slot->time = arptime;
}

}  // namespace

void uip_arp_init(void)
{
  memset(arp_table, 0, sizeof(arp_table));
  arptime = 0;
}

void uip_arp_timer(void)
{
  ++arptime;
  for (ArpEntry &e : arp_table) {
    if (!IsZero(e.ipaddr) && (u8_t)(arptime - e.time) >= UIP_ARP_MAXAGE) memset(&e, 0, sizeof(e));
  }
}

void uip_arp_arpin(void)
{
  const u16_t len = uip_len;
  uip_len = 0;
  if (len < kArpFrame) return;
  if (UipBufGet16(kArpHwType) != kArpHwEthernet || UipBufGet16(kArpProto) != UIP_ETHTYPE_IP ||
      uip_buf[kArpHwLen] != 6 ||
      uip_buf[kArpProtoLen] != 4) {
    return;
  }
  if (IsZero(uip_hostaddr) || memcmp(&uip_buf[kArpTpa], uip_hostaddr, 4) != 0) return;
  uip_ipaddr_t sender;
  memcpy(sender, &uip_buf[kArpSpa], 4);
  if (IsZero(sender) || (uip_buf[kArpSha] & 0x01U) != 0U) return;  /* no group address as a next hop */
  switch (UipBufGet16(kArpOpcode)) {
    case kArpRequest:
      /* Learn the requester: it is about to talk to us. Then answer in place. */
      Update(sender, &uip_buf[kArpSha]);
      UipBufPut16(kArpOpcode, kArpReply);
      memcpy(&uip_buf[kArpTha], &uip_buf[kArpSha], 6);
      memcpy(&uip_buf[kArpSha], uip_ethaddr.addr, 6);
      memcpy(&uip_buf[kEthDst], &uip_buf[kArpTha], 6);
      memcpy(&uip_buf[kEthSrc], uip_ethaddr.addr, 6);
      memcpy(&uip_buf[kArpTpa], sender, 4);
      memcpy(&uip_buf[kArpSpa], uip_hostaddr, 4);
      UipBufPut16(kEthType, UIP_ETHTYPE_ARP);
      uip_len = kArpFrame;
      return;
    case kArpReply: Update(sender, &uip_buf[kArpSha]); return;
    default: return;
  }
}

void uip_arp_out(void)
{
  if (uip_len < 20U) {
    uip_len = 0;
    return;
  }
  uip_ipaddr_t dst;
  memcpy(dst, &uip_buf[kIpDst], 4);
  const u8_t *mac = nullptr;
  if (dst[0] == 0xFFFF && dst[1] == 0xFFFF) {
    mac = kBroadcastMac;
  } else {
    /* Outside our subnet the router is the next hop. */
    uip_ipaddr_t hop;
    if (((dst[0] ^ uip_hostaddr[0]) & uip_netmask[0]) != 0 || ((dst[1] ^ uip_hostaddr[1]) & uip_netmask[1]) != 0) {
      uip_ipaddr_copy(hop, uip_draddr);
    } else {
      uip_ipaddr_copy(hop, dst);
    }
    for (ArpEntry &e : arp_table) {
      if (!IsZero(e.ipaddr) && uip_ipaddr_cmp(e.ipaddr, hop)) {
        mac = e.ethaddr.addr;
        break;
      }
    }
    if (mac == nullptr && IsZero(hop)) {
      /* No router configured for a destination outside the subnet: nothing to send to. */
      uip_len = 0;
      return;
    }
    if (mac == nullptr) {
      /* Unknown next hop: ask for it instead; the packet is lost and sent again later. */
      memcpy(&uip_buf[kEthDst], kBroadcastMac, 6);
      memcpy(&uip_buf[kEthSrc], uip_ethaddr.addr, 6);
      UipBufPut16(kEthType, UIP_ETHTYPE_ARP);
      UipBufPut16(kArpHwType, kArpHwEthernet);
      UipBufPut16(kArpProto, UIP_ETHTYPE_IP);
      uip_buf[kArpHwLen] = 6;
      uip_buf[kArpProtoLen] = 4;
      UipBufPut16(kArpOpcode, kArpRequest);
      memcpy(&uip_buf[kArpSha], uip_ethaddr.addr, 6);
      memcpy(&uip_buf[kArpSpa], uip_hostaddr, 4);
      memset(&uip_buf[kArpTha], 0, 6);
      memcpy(&uip_buf[kArpTpa], hop, 4);
      uip_len = kArpFrame;
      return;
    }
  }
  memmove(&uip_buf[kEthDst], mac, 6);
  memcpy(&uip_buf[kEthSrc], uip_ethaddr.addr, 6);
  UipBufPut16(kEthType, UIP_ETHTYPE_IP);
  uip_len = (u16_t)(uip_len + kEthHdr);
}
