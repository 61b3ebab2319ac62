/* The TCP/IP transport as com drives it. Requests reach the XCP slave from the stack's
 * call-back, so NetReceivePacket only runs the stack and never reports one. */
#ifndef KVR_NET_H
#define KVR_NET_H

#include "boot.h"

#if (BOOT_COM_NET_ENABLE > 0)

/* Bytes in front of every XCP packet on the TCP stream: the request's header (ignored) and
 * the response's 32-bit counter. */
#define NET_XCP_HEADER_LEN (4U)

/* Application state of the stack's TCP connection. */
struct net_state {
  kvr_int32u dto_counter;                                   /* counter of the next response */
  kvr_int8u  dto_data[BOOT_COM_NET_TX_MAX_DATA + NET_XCP_HEADER_LEN]; /* response as sent */
  kvr_int16u dto_len;                                       /* valid bytes in dto_data */
#if (BOOT_COM_NET_DIRECT_SEND_ENABLE == 0)
  kvr_bool   dto_tx_req;      /* a response waits for the next poll */
  kvr_bool   dto_tx_pending;  /* a response was sent and awaits its acknowledgement */
#endif
};

void     NetInit(void);
void     NetDeferredInit(void);
void     NetTransmitPacket(kvr_int8u *data, kvr_int8u len);
kvr_bool NetReceivePacket(kvr_int8u *data, kvr_int8u *len);
/* The stack's TCP application call-back (UIP_APPCALL). */
void     NetApp(void);
#if defined(KVR_HOST_BUILD)
/* Back to the state after reset, for host runs that boot several times in one process. */
void     NetHostReset(void);
#endif
#endif

#endif /* KVR_NET_H */
