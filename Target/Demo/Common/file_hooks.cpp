/* Update request, update log and firmware file handling over FatFs. The log is created
 * anew for each update; a failed write closes it and the rest goes only to the echo. */
#include "file_hooks.h"
#include "ff.h"

namespace {

constexpr const kvr_char *kLogFilePath = "/bootlog.txt";
/* Write access, always create: an existing log is truncated. */
constexpr BYTE kLogOpenMode = FA_WRITE | FA_CREATE_ALWAYS;
constexpr BYTE kAttrDirectory = 0x10U;

struct tLogFile
{
  FIL      handle;
  kvr_bool canUse;
};

tLogFile logfile;
FILINFO fileInfoObject;

} /* namespace */

kvr_bool FileIsFirmwareUpdateRequestedHook(void)
{
  kvr_int8u *raw = reinterpret_cast<kvr_int8u *>(&fileInfoObject);
  for (kvr_int32u i = 0U; i < sizeof(fileInfoObject); ++i)
  {
    raw[i] = 0U;
  }
  if (f_stat(firmwareFilename, &fileInfoObject) != FR_OK)
  {
    return KVR_FALSE;
  }
  if ((fileInfoObject.fsize == 0U) || ((fileInfoObject.fattrib & kAttrDirectory) != 0U))
  {
    return KVR_FALSE;
  }
  return KVR_TRUE;
}

const kvr_char *FileGetFirmwareFilenameHook(void)
{
  return firmwareFilename;
}

void FileFirmwareUpdateStartedHook(void)
{
  logfile.canUse = KVR_FALSE;
  if (f_open(&logfile.handle, kLogFilePath, kLogOpenMode) == FR_OK)
  {
    logfile.canUse = KVR_TRUE;
  }
}

void FileFirmwareUpdateLogHook(kvr_char *info_string)
{
  if (logfile.canUse == KVR_TRUE)
  {
    if (f_puts(info_string, &logfile.handle) < 0)
    {
      logfile.canUse = KVR_FALSE;
      (void)f_close(&logfile.handle);
    }
  }
  for (const kvr_char *p = info_string; *p != '\0'; ++p)
  {
    FileLogEchoChar(*p);
  }
}

void FileFirmwareUpdateCompletedHook(void)
{
  if (logfile.canUse == KVR_TRUE)
  {
    logfile.canUse = KVR_FALSE;
    (void)f_close(&logfile.handle);
  }
  FileLogEchoDrain();
  /* The next reset must not program the same image again. */
  (void)f_unlink(firmwareFilename);
}

void FileFirmwareUpdateErrorHook(kvr_int8u error_code)
{
  (void)error_code;
  if (logfile.canUse == KVR_TRUE)
  {
    logfile.canUse = KVR_FALSE;
    (void)f_close(&logfile.handle);
  }
}
