/* Firmware update from an S-record file on the board's file system. */
#ifndef KVR_FILE_H
#define KVR_FILE_H

#if (BOOT_FILE_SYS_ENABLE > 0)

/* Kind of an S-record line: data records S1, S2, S3; everything else is skipped. */
typedef enum
{
  LINE_TYPE_S1 = 0,
  LINE_TYPE_S2 = 1,
  LINE_TYPE_S3 = 2,
  LINE_TYPE_UNSUPPORTED = 3
} tSrecLineType;

void          FileInit(void);
void          FileTask(void);
kvr_bool      FileIsIdle(void);
kvr_bool      FileHandleFirmwareUpdateRequest(void);
tSrecLineType FileSrecGetLineType(const kvr_char *line);
kvr_bool      FileSrecVerifyChecksum(const kvr_char *line);
kvr_int16s    FileSrecParseLine(const kvr_char *line, kvr_addr *address, kvr_int8u *data);

/* Board hooks of the file update. */
kvr_bool        FileIsFirmwareUpdateRequestedHook(void);
const kvr_char *FileGetFirmwareFilenameHook(void);
#if (BOOT_FILE_STARTED_HOOK_ENABLE > 0)
void            FileFirmwareUpdateStartedHook(void);
#endif
#if (BOOT_FILE_COMPLETED_HOOK_ENABLE > 0)
void            FileFirmwareUpdateCompletedHook(void);
#endif
#if (BOOT_FILE_ERROR_HOOK_ENABLE > 0)
void            FileFirmwareUpdateErrorHook(kvr_int8u error_code);
#endif
#if (BOOT_FILE_LOGGING_ENABLE > 0)
/* The text is copied or written at once; the hook does not change it. */
void            FileFirmwareUpdateLogHook(kvr_char *info_string);
#endif

#endif /* BOOT_FILE_SYS_ENABLE > 0 */

#endif /* KVR_FILE_H */
