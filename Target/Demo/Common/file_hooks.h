/* Board side of the firmware update from the SD card, shared by the boards that have one:
 * the update request (firmware file present), the firmware file name, the update log
 * "/bootlog.txt" with its echo on the serial link, and deleting the file after success. */
#ifndef KVR_FILE_HOOKS_H
#define KVR_FILE_HOOKS_H

#include "boot.h"

/* ---- supplied by the board ---- */
/* Absolute path of the firmware file in the card's root, "/userapp_<board>.srec". */
extern const kvr_char firmwareFilename[];
/* Sends one character of a log text on the board's XCP serial interface, waiting as the
 * board does after each character. */
void FileLogEchoChar(kvr_char c);
/* Waits, bounded, until the last echoed character has left the transmitter. */
void FileLogEchoDrain(void);

/* ---- the hooks the core calls (Part of the file update) ---- */
kvr_bool        FileIsFirmwareUpdateRequestedHook(void);
const kvr_char *FileGetFirmwareFilenameHook(void);
void            FileFirmwareUpdateStartedHook(void);
void            FileFirmwareUpdateCompletedHook(void);
void            FileFirmwareUpdateErrorHook(kvr_int8u error_code);
void            FileFirmwareUpdateLogHook(kvr_char *info_string);

#endif /* KVR_FILE_HOOKS_H */
