/* ARP for the stack: answers requests for the host address, learns requesters and
 * replies, and puts the Ethernet header in front of outgoing IP packets (or an ARP request
 * in place of a packet whose next hop is not known yet). */
#ifndef KVR_UIP_ARP_H
#define KVR_UIP_ARP_H

#include "uip.h"

struct uip_eth_addr {
  u8_t addr[6];
};

/* The interface's own Ethernet address, set by the device glue. */
extern struct uip_eth_addr uip_ethaddr;

#define UIP_ETHTYPE_ARP 0x0806
#define UIP_ETHTYPE_IP  0x0800

void uip_arp_init(void);
/* An ARP frame in uip_buf (uip_len bytes): on return uip_len is the length of a reply to
 * send as it stands, or 0. */
void uip_arp_arpin(void);
/* The IP packet in uip_buf (uip_len bytes after the Ethernet header) gets its Ethernet
 * header; uip_len grows by it. When the next hop is unknown the packet is replaced by an
 * ARP request for it. */
void uip_arp_out(void);
/* Ages the table; call every 10 seconds. */
void uip_arp_timer(void);

#endif /* KVR_UIP_ARP_H */
