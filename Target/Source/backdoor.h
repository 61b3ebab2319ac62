/* Backdoor entry window after reset and the decision to start the user program. */
#ifndef KVR_BACKDOOR_H
#define KVR_BACKDOOR_H

void       BackDoorInit(void);
void       BackDoorCheck(void);
#if (BOOT_CORE_VERSION_1_4_0 == 0)
void       BackDoorSetExtension(kvr_int32u extension_ms);
kvr_int32u BackDoorGetExtension(void);
void       BackDoorRestartTimer(void);
#endif

#endif /* KVR_BACKDOOR_H */
