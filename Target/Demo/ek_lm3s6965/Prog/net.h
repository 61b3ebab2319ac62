/* TCP activation: the program takes an address by DHCP and listens on the bootloader's
 * XCP port 1000; an XCP CONNECT in mode 0 there makes it ask the bootloader to start its
 * network at once (shared parameter 0 = 1) and reset into it.
 *
 * The program runs the stack with its bootloader's configuration (Boot/lib/uip/uip-conf.h),
 * which takes the TCP connection state and the call-back NetApp from this header. */
#ifndef KVR_PROG_NET_H
#define KVR_PROG_NET_H

#include <stdint.h>

/* The program keeps no state per connection. */
struct net_state {
  uint8_t placeholder;
};

/* Ethernet controller, stack and DHCP request; called once after SharedParamsInit. */
void NetInit(void);
/* One pass of the stack; called on every pass of the main loop. */
void NetTask(void);
/* The stack's TCP call-back. */
void NetApp(void);

#endif /* KVR_PROG_NET_H */
