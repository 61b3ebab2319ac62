/* The stack on a board's Ethernet device, as every user of the two runs it: the start with
 * address 0.0.0.0 and a DHCP request, then from the main loop one received frame into the
 * stack with its answer sent, the connections' periodic timers, and the sending of what the
 * stack left in uip_buf. Header-only, so each image
 * compiles it with its own stack configuration. */
#ifndef KVR_UIP_NETDEV_H
#define KVR_UIP_NETDEV_H

#include "dhcpc.h"
#include "netdev.h"
#include "uip.h"
#include "uip_arp.h"
#include "uip_buf_access.h"

/* After netdev_init: the stack with no address, listening on TCP `port` (host byte order),
 * the MAC started and its address in `mac` (kept by the caller for the DHCP client), and
 * the DHCP client asked for an address. */
inline void uip_netdev_start(u16_t port, struct uip_eth_addr *mac)
{
  uip_init();
  uip_ipaddr_t addr;
  uip_ipaddr(addr, 0, 0, 0, 0);
  uip_sethostaddr(addr);
  uip_setdraddr(addr);
  uip_setnetmask(addr);
  uip_listen(HTONS(port));
  netdev_init_mac();
  netdev_get_mac(mac->addr);
  dhcpc_init(mac->addr, 6);
  dhcpc_request();
}

/* What the stack left in uip_buf goes out; IP packets get their Ethernet header first. */
inline void uip_netdev_send(bool ip)
{
  if (uip_len > 0U) {
    if (ip) uip_arp_out();
    if (uip_len > 0U) netdev_send();
    uip_len = 0U;
  }
}

/* At most one frame from the device: IP and ARP go through the stack, other types are
 * ignored. A frame too short for its Ethernet header, or longer than the buffer, is no
 * packet. */
inline void uip_netdev_input(void)
{
  const unsigned int len = netdev_read();
  if (len >= UIP_LLH_LEN && len <= sizeof(uip_buf)) {
    uip_len = (u16_t)len;
    const u16_t type = UipBufGet16(12U);
    if (type == UIP_ETHTYPE_IP) {
      uip_input();
      uip_netdev_send(true);
    } else if (type == UIP_ETHTYPE_ARP) {
      uip_arp_arpin();
      uip_netdev_send(false);
    }
  }
  uip_len = 0U;
}

/* The periodic timer of every TCP and UDP connection, each packet sent as it is made. */
inline void uip_netdev_periodic(void)
{
  for (int i = 0; i < UIP_CONNS; ++i) {
    uip_periodic(i);
    uip_netdev_send(true);
  }
  for (int i = 0; i < UIP_UDP_CONNS; ++i) {
    uip_udp_periodic(i);
    uip_netdev_send(true);
  }
}

#endif /* KVR_UIP_NETDEV_H */
