/* TCP/IP stack configuration of the bootloader: one TCP connection on one listening port
 * for XCP, one UDP connection for the DHCP client, an 8-entry ARP table. */
#ifndef KVR_UIP_CONF_H
#define KVR_UIP_CONF_H

#include "boot.h"
#include "net.h"
#include "dhcpc.h"

#define UIP_CONF_BUFFER_SIZE     1600
#define UIP_CONF_MAX_CONNECTIONS 1
#define UIP_CONF_MAX_LISTENPORTS 1
#define UIP_CONF_UDP             1
#define UIP_CONF_UDP_CONNS       1
#define UIP_CONF_UDP_CHECKSUMS   0
#define UIP_CONF_LOGGING         0
#define UIP_CONF_STATISTICS      0
#define UIP_CONF_BYTE_ORDER      UIP_LITTLE_ENDIAN
#define UIP_CONF_ARPTAB_SIZE     8

typedef struct net_state uip_tcp_appstate_t;
typedef struct dhcpc_state uip_udp_appstate_t;
#define UIP_APPCALL     NetApp
#define UIP_UDP_APPCALL dhcpc_appcall

#endif /* KVR_UIP_CONF_H */
