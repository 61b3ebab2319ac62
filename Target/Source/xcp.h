/* XCP slave: the bootloader's protocol engine. */
#ifndef KVR_XCP_H
#define KVR_XCP_H

#if (BOOT_COM_ENABLE > 0)
void     XcpInit(void);
kvr_bool XcpIsConnected(void);
#if (BOOT_CORE_VERSION_1_4_0 > 0)
void     XcpPacketReceived(kvr_int8u *data);
#else
void     XcpPacketReceived(kvr_int8u *data, kvr_int8u len);
#endif
void     XcpPacketTransmitted(void);
#endif

#endif /* KVR_XCP_H */
