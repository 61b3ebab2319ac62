/* Firmware update from an S-record file on the board's file system. */
#ifndef KVR_FILE_H
#define KVR_FILE_H

#if (BOOT_FILE_SYS_ENABLE > 0)
void     FileInit(void);
void     FileTask(void);
kvr_bool FileIsIdle(void);
kvr_bool FileHandleFirmwareUpdateRequest(void);
#endif

#endif /* KVR_FILE_H */
