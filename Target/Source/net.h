/* The TCP/IP transport as com drives it. Requests reach the XCP slave from the stack's
 * call-back, so NetReceivePacket only runs the stack and never reports one. */
#ifndef KVR_NET_H
#define KVR_NET_H

#if (BOOT_COM_NET_ENABLE > 0)
void     NetInit(void);
void     NetDeferredInit(void);
void     NetTransmitPacket(kvr_int8u *data, kvr_int8u len);
kvr_bool NetReceivePacket(kvr_int8u *data, kvr_int8u *len);
#endif

#endif /* KVR_NET_H */
