/* Options of the TCP/IP stack: the board's uip-conf.h sets them, this header fills in the
 * defaults and the fixed protocol constants. */
#ifndef KVR_UIPOPT_H
#define KVR_UIPOPT_H

#include <stddef.h>
#include <stdint.h>

typedef uint8_t  u8_t;
typedef uint16_t u16_t;
typedef uint32_t u32_t;
typedef uint16_t uip_stats_t;

#define UIP_LITTLE_ENDIAN 3412
#define UIP_BIG_ENDIAN    1234

#include "uip-conf.h"

#ifdef UIP_CONF_BUFFER_SIZE
#define UIP_BUFSIZE UIP_CONF_BUFFER_SIZE
#else
#define UIP_BUFSIZE 1600
#endif
#ifdef UIP_CONF_MAX_CONNECTIONS
#define UIP_CONNS UIP_CONF_MAX_CONNECTIONS
#else
#define UIP_CONNS 1
#endif
#ifdef UIP_CONF_MAX_LISTENPORTS
#define UIP_LISTENPORTS UIP_CONF_MAX_LISTENPORTS
#else
#define UIP_LISTENPORTS 1
#endif
#ifdef UIP_CONF_UDP
#define UIP_UDP UIP_CONF_UDP
#else
#define UIP_UDP 1
#endif
#ifdef UIP_CONF_UDP_CONNS
#define UIP_UDP_CONNS UIP_CONF_UDP_CONNS
#else
#define UIP_UDP_CONNS 1
#endif
#ifdef UIP_CONF_UDP_CHECKSUMS
#define UIP_UDP_CHECKSUMS UIP_CONF_UDP_CHECKSUMS
#else
#define UIP_UDP_CHECKSUMS 0
#endif
#ifdef UIP_CONF_ARPTAB_SIZE
#define UIP_ARPTAB_SIZE UIP_CONF_ARPTAB_SIZE
#else
#define UIP_ARPTAB_SIZE 8
#endif
#ifdef UIP_CONF_BYTE_ORDER
#define UIP_BYTE_ORDER UIP_CONF_BYTE_ORDER
#else
#define UIP_BYTE_ORDER UIP_LITTLE_ENDIAN
#endif
#ifdef UIP_CONF_STATISTICS
#define UIP_STATISTICS UIP_CONF_STATISTICS
#else
#define UIP_STATISTICS 0
#endif
#ifdef UIP_CONF_LOGGING
#define UIP_LOGGING UIP_CONF_LOGGING
#else
#define UIP_LOGGING 0
#endif

/* Ethernet header in front of every packet in uip_buf. */
#define UIP_LLH_LEN 14
/* Retransmission time-out in periodic ticks (500 ms each), doubled per retry up to 16 times. */
#define UIP_RTO 3
/* Retransmissions of data before the connection is aborted, of the SYN-ACK before it is dropped. */
#define UIP_MAXRTX    8
#define UIP_MAXSYNRTX 5
/* ARP entries older than this many ARP timer ticks (10 s each) are removed. */
#define UIP_ARP_MAXAGE 120
#define UIP_TTL 64
/* Largest TCP segment: what fits the buffer and an Ethernet MTU of 1500 bytes. */
#define UIP_TCP_MSS ((UIP_BUFSIZE - UIP_LLH_LEN - 40) < 1460 ? (UIP_BUFSIZE - UIP_LLH_LEN - 40) : 1460)
#define UIP_RECEIVE_WINDOW UIP_TCP_MSS

#endif /* KVR_UIPOPT_H */
