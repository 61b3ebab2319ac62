/* DHCP client (RFC 2131, RFC 2132) on the stack's UDP connection: discovers a server,
 * requests the offered address, installs address, netmask and router in the stack, and
 * renews at half the lease. It runs as a resumable step sequence from UIP_UDP_APPCALL. */
#ifndef KVR_DHCPC_H
#define KVR_DHCPC_H

#include "uipopt.h"
#include "uip_timer.h"

struct uip_udp_conn;

struct dhcpc_state {
  u16_t pt;                    /* where the step sequence resumes; 0 = start */
  u8_t state;                  /* DHCPC_STATE_* */
  struct uip_udp_conn *conn;
  struct timer timer;
  clock_time_t ticks;          /* current retry or renewal interval, ms */
  const void *mac_addr;        /* the caller's MAC address, kept valid by the caller */
  int mac_len;
  u8_t serverid[4];
  u16_t lease_time[2];         /* seconds, network byte order */
  u16_t ipaddr[2];
  u16_t netmask[2];
  u16_t dnsaddr[2];
  u16_t default_router[2];
};

#define DHCPC_STATE_INITIAL         0
#define DHCPC_STATE_DISCOVERING     1
#define DHCPC_STATE_OFFER_RECEIVED  2
#define DHCPC_STATE_CONFIG_RECEIVED 3

void dhcpc_init(const void *mac_addr, int mac_len);
void dhcpc_request(void);
void dhcpc_appcall(void);
void dhcpc_configured(const struct dhcpc_state *s);
void dhcpc_unconfigured(void);

#if defined(KVR_HOST_BUILD)
/* The client's state, for host tests. */
const struct dhcpc_state *dhcpc_host_state(void);
#endif

#endif /* KVR_DHCPC_H */
