/* Port operations: non-volatile memory (the user program area in flash). */
#ifndef KVR_NVM_H
#define KVR_NVM_H

void       NvmInit(void);
kvr_bool   NvmWrite(kvr_addr addr, kvr_int32u len, kvr_int8u *data);
kvr_bool   NvmErase(kvr_addr addr, kvr_int32u len);
kvr_bool   NvmVerifyChecksum(void);
kvr_addr   NvmGetUserProgBaseAddress(void);
/* The last byte of the flash that the user program area ends with. */
kvr_addr   NvmGetUserProgEndAddress(void);
kvr_bool   NvmDone(void);
/* Empties the write buffers as NvmInit does; nothing in the system calls it. */
void       NvmReinit(void);

#endif /* KVR_NVM_H */
