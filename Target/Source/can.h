/* Port operations: the CAN transport. */
#ifndef KVR_CAN_H
#define KVR_CAN_H

#if (BOOT_COM_CAN_ENABLE > 0)
void     CanInit(void);
void     CanTransmitPacket(kvr_int8u *data, kvr_int8u len);
#if (BOOT_CORE_VERSION_1_4_0 > 0)
/* The older interface generation delivers a request without its length. */
kvr_bool CanReceivePacket(kvr_int8u *data);
#else
kvr_bool CanReceivePacket(kvr_int8u *data, kvr_int8u *len);
#endif
#endif

#endif /* KVR_CAN_H */
