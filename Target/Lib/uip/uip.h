/* A small IPv4 TCP/IP stack with the uIP 1.0 programming interface: one packet buffer
 * (uip_buf, Ethernet header first), connections served through the application call-backs
 * UIP_APPCALL (TCP) and UIP_UDP_APPCALL (UDP), no chip code. IPv4 without options or
 * fragments, ICMP echo, UDP, and TCP passive open with one unacknowledged segment per
 * connection. The ARP layer is uip_arp.h. */
#ifndef KVR_UIP_H
#define KVR_UIP_H

#include "uipopt.h"

/* An IPv4 address as two 16-bit words in network byte order (the bytes as on the wire). */
typedef u16_t uip_ip4addr_t[2];
typedef uip_ip4addr_t uip_ipaddr_t;

#if UIP_BYTE_ORDER == UIP_BIG_ENDIAN
#define HTONS(n) ((u16_t)(n))
#else
#define HTONS(n) ((u16_t)((((u16_t)(n) & 0xFFU) << 8) | (((u16_t)(n) & 0xFF00U) >> 8)))
#endif
#define NTOHS(n) HTONS(n)
u16_t htons(u16_t val);
#define ntohs htons

/* The address a.b.c.d into addr. */
#define uip_ipaddr(addr, a, b, c, d)                                          \
  do {                                                                        \
    (addr)[0] = HTONS(((u16_t)((a) & 0xFFU) << 8) | (u16_t)((b) & 0xFFU));    \
    (addr)[1] = HTONS(((u16_t)((c) & 0xFFU) << 8) | (u16_t)((d) & 0xFFU));    \
  } while (0)
#define uip_ipaddr_copy(dest, src) \
  do {                             \
    (dest)[0] = (src)[0];          \
    (dest)[1] = (src)[1];          \
  } while (0)
#define uip_ipaddr_cmp(a, b) (((a)[0] == (b)[0]) && ((a)[1] == (b)[1]))
#define uip_ipaddr1(addr) ((u8_t)(htons((addr)[0]) >> 8))
#define uip_ipaddr2(addr) ((u8_t)(htons((addr)[0]) & 0xFFU))
#define uip_ipaddr3(addr) ((u8_t)(htons((addr)[1]) >> 8))
#define uip_ipaddr4(addr) ((u8_t)(htons((addr)[1]) & 0xFFU))

#define uip_sethostaddr(addr) uip_ipaddr_copy(uip_hostaddr, (addr))
#define uip_gethostaddr(addr) uip_ipaddr_copy((addr), uip_hostaddr)
#define uip_setdraddr(addr)   uip_ipaddr_copy(uip_draddr, (addr))
#define uip_getdraddr(addr)   uip_ipaddr_copy((addr), uip_draddr)
#define uip_setnetmask(addr)  uip_ipaddr_copy(uip_netmask, (addr))
#define uip_getnetmask(addr)  uip_ipaddr_copy((addr), uip_netmask)

/* One TCP connection. `snd_nxt` is the sequence number of the oldest unacknowledged byte,
 * `len` the number of sequence numbers sent from there and not yet acknowledged. */
struct uip_conn {
  uip_ipaddr_t ripaddr;
  u16_t lport;          /* network byte order */
  u16_t rport;          /* network byte order */
  u8_t rcv_nxt[4];
  u8_t snd_nxt[4];
  u16_t len;
  u16_t mss;
  u16_t initialmss;
  u8_t sa;
  u8_t sv;
  u8_t rto;
  u8_t tcpstateflags;
  u8_t timer;
  u8_t nrtx;
  uip_tcp_appstate_t appstate;
};

/* One UDP connection; a remote address of 0.0.0.0 or 255.255.255.255 takes datagrams from
 * any sender. */
struct uip_udp_conn {
  uip_ipaddr_t ripaddr;
  u16_t lport;  /* network byte order */
  u16_t rport;  /* network byte order */
  u8_t ttl;
  uip_udp_appstate_t appstate;
};

/* TCP connection states (tcpstateflags). */
#define UIP_CLOSED      0
#define UIP_SYN_RCVD    1
#define UIP_SYN_SENT    2
#define UIP_ESTABLISHED 3
#define UIP_FIN_WAIT_1  4
#define UIP_FIN_WAIT_2  5
#define UIP_CLOSING     6
#define UIP_TIME_WAIT   7
#define UIP_LAST_ACK    8
#define UIP_TS_MASK     15
#define UIP_STOPPED     16

/* Events in uip_flags when the application call-back runs. */
#define UIP_ACKDATA   1
#define UIP_NEWDATA   2
#define UIP_REXMIT    4
#define UIP_POLL      8
#define UIP_CLOSE     16
#define UIP_ABORT     32
#define UIP_CONNECTED 64
#define UIP_TIMEDOUT  128

/* What uip_process is asked to do. */
#define UIP_DATA          1
#define UIP_TIMER         2
#define UIP_POLL_REQUEST  3
#define UIP_UDP_SEND_CONN 4
#define UIP_UDP_TIMER     5

/* The packet buffer: a received frame (uip_len bytes, Ethernet header included) or the
 * packet to send (uip_len bytes from the IP header on, before uip_arp_out). */
extern u8_t uip_buf[UIP_BUFSIZE + 2];
extern u16_t uip_len;
extern u16_t uip_slen;
extern void *uip_appdata;
extern void *uip_sappdata;
extern u8_t uip_flags;
extern struct uip_conn *uip_conn;
extern struct uip_conn uip_conns[UIP_CONNS];
extern struct uip_udp_conn *uip_udp_conn;
extern struct uip_udp_conn uip_udp_conns[UIP_UDP_CONNS];
extern u16_t uip_listenports[UIP_LISTENPORTS];
extern uip_ipaddr_t uip_hostaddr;
extern uip_ipaddr_t uip_netmask;
extern uip_ipaddr_t uip_draddr;

void uip_init(void);
void uip_process(u8_t flag);
/* Makes the stack accept connections on `port` (network byte order). */
void uip_listen(u16_t port);
void uip_unlisten(u16_t port);
/* From the application call-back: `len` bytes from `data` go out when it returns. */
void uip_send(const void *data, int len);
/* A new UDP connection to `ripaddr` (nullptr: any sender) and remote port `rport`
 * (network byte order), bound to a local port of the stack's choosing; nullptr when every
 * UDP connection is taken. */
struct uip_udp_conn *uip_udp_new(const uip_ipaddr_t *ripaddr, u16_t rport);
#define uip_udp_remove(conn) ((conn)->lport = 0)
#define uip_udp_bind(conn, port) ((conn)->lport = (port))
#define uip_udp_send(len) uip_send((char *)uip_appdata, (len))

/* Forms of uip_process. */
#define uip_input() uip_process(UIP_DATA)
#define uip_periodic(conn)  \
  do {                      \
    uip_conn = &uip_conns[(conn)]; \
    uip_process(UIP_TIMER); \
  } while (0)
#define uip_periodic_conn(conn) \
  do {                          \
    uip_conn = (conn);          \
    uip_process(UIP_TIMER);     \
  } while (0)
#define uip_poll_conn(conn)            \
  do {                                 \
    uip_conn = (conn);                 \
    uip_process(UIP_POLL_REQUEST);     \
  } while (0)
#define uip_udp_periodic(conn)          \
  do {                                  \
    uip_udp_conn = &uip_udp_conns[(conn)]; \
    uip_process(UIP_UDP_TIMER);         \
  } while (0)
#define uip_udp_periodic_conn(conn) \
  do {                              \
    uip_udp_conn = (conn);          \
    uip_process(UIP_UDP_TIMER);     \
  } while (0)

/* Event tests for the call-backs. */
#define uip_newdata()   (uip_flags & UIP_NEWDATA)
#define uip_acked()     (uip_flags & UIP_ACKDATA)
#define uip_connected() (uip_flags & UIP_CONNECTED)
#define uip_closed()    (uip_flags & UIP_CLOSE)
#define uip_aborted()   (uip_flags & UIP_ABORT)
#define uip_timedout()  (uip_flags & UIP_TIMEDOUT)
#define uip_rexmit()    (uip_flags & UIP_REXMIT)
#define uip_poll()      (uip_flags & UIP_POLL)
#define uip_datalen()   (uip_len)
#define uip_mss()       (uip_conn->mss)
#define uip_outstanding(conn) ((conn)->len)

/* The 16-bit one's complement sum of `len` bytes, and the checksums built on it. */
u16_t uip_chksum(const u8_t *data, u16_t len);
u16_t uip_ipchksum(void);
u16_t uip_tcpchksum(void);
u16_t uip_udpchksum(void);

#endif /* KVR_UIP_H */
