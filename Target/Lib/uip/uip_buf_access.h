/* 16-bit fields of the packet buffer in network byte order, for any alignment; shared by
 * the stack's own sources. */
#ifndef KVR_UIP_BUF_ACCESS_H
#define KVR_UIP_BUF_ACCESS_H

#include "uip.h"

inline u16_t UipBufGet16(u16_t off) { return (u16_t)(((u16_t)uip_buf[off] << 8) | uip_buf[off + 1U]); }
inline void UipBufPut16(u16_t off, u16_t v)
{
  uip_buf[off] = (u8_t)(v >> 8);
  uip_buf[off + 1U] = (u8_t)v;
}

#endif /* KVR_UIP_BUF_ACCESS_H */
