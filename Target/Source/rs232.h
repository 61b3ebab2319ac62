/* Port operations: the RS232 transport. */
#ifndef KVR_RS232_H
#define KVR_RS232_H

#if (BOOT_COM_RS232_ENABLE > 0)
void     Rs232Init(void);
void     Rs232TransmitPacket(kvr_int8u *data, kvr_int8u len);
#if (BOOT_CORE_VERSION_1_4_0 > 0)
/* The older interface generation delivers a request without its length. */
kvr_bool Rs232ReceivePacket(kvr_int8u *data);
#else
kvr_bool Rs232ReceivePacket(kvr_int8u *data, kvr_int8u *len);
#endif
#endif

#endif /* KVR_RS232_H */
