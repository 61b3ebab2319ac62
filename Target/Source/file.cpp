/* Firmware update from a Motorola S-record file on the board's FAT file system. The update
 * advances one file line per FileTask call: a first pass finds the contiguous address
 * blocks and erases them, a second pass programs every data record, then the signature
 * checksum is written and the new user program started. */
#include "boot.h"

#if (BOOT_FILE_SYS_ENABLE > 0)

#include "ff.h"

namespace {

typedef enum
{
  FIRMWARE_UPDATE_STATE_IDLE = 0,
  FIRMWARE_UPDATE_STATE_STARTING = 1,
  FIRMWARE_UPDATE_STATE_ERASING = 2,
  FIRMWARE_UPDATE_STATE_PROGRAMMING = 3
} tFirmwareUpdateState;

constexpr kvr_int16u kLineBufferSize = 256;  /* one text line including the NUL */
constexpr kvr_int16u kMaxDataBytes = 128;    /* data bytes of one record */

typedef struct
{
  kvr_char  line[kLineBufferSize];
  kvr_int8u data[kMaxDataBytes];
  kvr_addr  address;
} tSrecLineParseObject;

typedef struct
{
  kvr_addr   start_address;
  kvr_int32u total_size;   /* 0: no block collected yet */
} tFileEraseInfo;

typedef struct
{
  FATFS fs;
  FIL   file;
} tFatFsObjects;

/* Error codes passed to the error hook. */
constexpr kvr_int8u kErrOpen = 1;
constexpr kvr_int8u kErrRead = 2;
constexpr kvr_int8u kErrChecksum = 3;
constexpr kvr_int8u kErrRewind = 4;
constexpr kvr_int8u kErrErase = 5;
constexpr kvr_int8u kErrProgram = 6;
constexpr kvr_int8u kErrDone = 7;

/* What one read of the next line gave. */
typedef enum
{
  READ_NOTHING,    /* no line (end of file, or a skipped piece of an overlong line) */
  READ_LINE,       /* a complete line is in the buffer */
  READ_TOO_LONG,   /* a data record longer than the line buffer */
  READ_FAILED      /* the file's error flag is set */
} tReadResult;

tFirmwareUpdateState firmwareUpdateState;
tSrecLineParseObject lineParseObject;
tFileEraseInfo       eraseInfo;
tFatFsObjects        fatFsObjects;
kvr_char             loggingStr[64];
/* The rest of an overlong line that is no data record is being skipped. */
kvr_bool             skippingLineTail;
/* The last record of the first pass ended the file: a termination record (S7, S8, S9) or
 * a record count (S5, S6) that matches the data records read. */
kvr_bool             terminationSeen;
/* Data records (S1, S2, S3) read in the first pass. */
kvr_int32u           dataRecordCount;

kvr_int8u FileLibHexCharValue(kvr_char c)
{
  if ((c >= '0') && (c <= '9'))
  {
    return (kvr_int8u)(c - '0');
  }
  return (kvr_int8u)(c - 'A' + 10);
}

kvr_char FileLibToUpper(kvr_char c)
{
  return ((c >= 'a') && (c <= 'z')) ? (kvr_char)(c - 'a' + 'A') : c;
}

kvr_bool FileLibIsHexChar(kvr_char c)
{
  c = FileLibToUpper(c);
  return (((c >= '0') && (c <= '9')) || ((c >= 'A') && (c <= 'F'))) ? KVR_TRUE : KVR_FALSE;
}

/* Two characters to a byte; 0 when either is not a hexadecimal digit. */
kvr_int8u FileLibHexStringToByte(const kvr_char *hexstring)
{
  const kvr_char hi = FileLibToUpper(hexstring[0]);
  if (FileLibIsHexChar(hi) == KVR_FALSE)
  {
    return 0;
  }
  const kvr_char lo = FileLibToUpper(hexstring[1]);
  if (FileLibIsHexChar(lo) == KVR_FALSE)
  {
    return 0;
  }
  return (kvr_int8u)((FileLibHexCharValue(hi) << 4) | FileLibHexCharValue(lo));
}

/* The byte whose two characters start at line[pos]; KVR_FALSE when they are not both
 * hexadecimal. Stops at the terminating NUL, so it never reads past the line. */
kvr_bool FileLibReadHexByte(const kvr_char *line, kvr_int16u pos, kvr_int8u *value)
{
  if ((FileLibIsHexChar(line[pos]) == KVR_FALSE) || (FileLibIsHexChar(line[pos + 1U]) == KVR_FALSE))
  {
    return KVR_FALSE;
  }
  *value = FileLibHexStringToByte(&line[pos]);
  return KVR_TRUE;
}

kvr_char FileLibByteNibbleToChar(kvr_int8u nibble)
{
  nibble &= 0x0FU;
  return (nibble < 10U) ? (kvr_char)('0' + nibble) : (kvr_char)('A' + nibble - 10U);
}

kvr_char *FileLibByteToHexString(kvr_int8u byte_val, kvr_char *destination)
{
  destination[0] = FileLibByteNibbleToChar((kvr_int8u)(byte_val >> 4));
  destination[1] = FileLibByteNibbleToChar(byte_val);
  destination[2] = '\0';
  return destination;
}

kvr_char *FileLibLongToIntString(kvr_int32u long_val, kvr_char *destination)
{
  kvr_char digits[10];
  kvr_int8u count = 0;
  do
  {
    digits[count++] = (kvr_char)('0' + (long_val % 10U));
    long_val /= 10U;
  } while (long_val > 0U);
  kvr_int8u pos = 0;
  while (count > 0U)
  {
    destination[pos++] = digits[--count];
  }
  destination[pos] = '\0';
  return destination;
}

/* Number of address bytes of a data record type. */
kvr_int8u FileSrecAddressBytes(tSrecLineType type)
{
  return (kvr_int8u)(2U + (kvr_int8u)type);
}

/* Whether a line ends a complete file: an S7, S8 or S9 record, or an S5 (16-bit) or S6
 * (24-bit) record count equal to the number of data records read. srec_cat, for one, ends
 * its files with the count record alone when no start address is given. */
kvr_bool FileSrecEndsFile(const kvr_char *line, kvr_int32u data_records)
{
  if (((line[0] != 'S') && (line[0] != 's')) || (line[1] < '5') || (line[1] > '9'))
  {
    return KVR_FALSE;
  }
  kvr_int8u count;
  if ((FileSrecVerifyChecksum(line) != KVR_TRUE) || (FileLibReadHexByte(line, 2, &count) == KVR_FALSE))
  {
    return KVR_FALSE;
  }
  /* Address field: S5 and S9 2 bytes, S6 and S8 3 bytes, S7 4 bytes; then the checksum. */
  static const kvr_int8u field_bytes[5] = {2, 3, 4, 3, 2};
  const kvr_int8u bytes = field_bytes[line[1] - '5'];
  if (count < (kvr_int8u)(bytes + 1U))
  {
    return KVR_FALSE;
  }
  if ((line[1] == '5') || (line[1] == '6'))
  {
    kvr_int32u value = 0;
    for (kvr_int8u i = 0; i < bytes; ++i)
    {
      value = (value << 8) | FileLibHexStringToByte(&line[4U + (2U * i)]);
    }
    const kvr_int32u mask = (bytes == 2U) ? 0xFFFFU : 0xFFFFFFU;
    return (value == (data_records & mask)) ? KVR_TRUE : KVR_FALSE;
  }
  return KVR_TRUE;
}

void FileLog(const kvr_char *text)
{
#if (BOOT_FILE_LOGGING_ENABLE > 0)
  /* The hook only reads the text. */
  FileFirmwareUpdateLogHook(const_cast<kvr_char *>(text));
#else
  (void)text;
#endif
}

void FileLogDecimal(kvr_int32u value)
{
  FileLog(FileLibLongToIntString(value, loggingStr));
}

void FileLogAddress(kvr_addr address)
{
  (void)FileLibByteToHexString((kvr_int8u)(address >> 24), &loggingStr[0]);
  (void)FileLibByteToHexString((kvr_int8u)(address >> 16), &loggingStr[2]);
  (void)FileLibByteToHexString((kvr_int8u)(address >> 8), &loggingStr[4]);
  (void)FileLibByteToHexString((kvr_int8u)address, &loggingStr[6]);
  FileLog(loggingStr);
}

/* Ends the update with error code; the file is closed unless the open failed. */
void FileFail(kvr_int8u error_code, const kvr_char *text, kvr_bool close_file)
{
#if (BOOT_FILE_OLDER_REVISION == 0)
  firmwareUpdateState = FIRMWARE_UPDATE_STATE_IDLE;
#endif
  FileLog(text);
#if (BOOT_FILE_ERROR_HOOK_ENABLE > 0)
  FileFirmwareUpdateErrorHook(error_code);
#else
  (void)error_code;
#endif
  if (close_file == KVR_TRUE)
  {
    (void)f_close(&fatFsObjects.file);
  }
#if (BOOT_FILE_OLDER_REVISION > 0)
  firmwareUpdateState = FIRMWARE_UPDATE_STATE_IDLE;
#endif
}

/* Reads the next line. A line that does not fit the buffer is never handed on in pieces:
 * a data record fails, any other line is skipped to its end. */
tReadResult FileReadLine(void)
{
  /* f_gets leaves the bytes after its terminating NUL alone; with none of them NUL, the last
   * NUL in the buffer tells how much was read even when the file itself holds a NUL. */
  for (kvr_int16u i = 0; i < kLineBufferSize; ++i)
  {
    lineParseObject.line[i] = '\x01';
  }
  kvr_char *got = f_gets(lineParseObject.line, (int)kLineBufferSize, &fatFsObjects.file);
  if (f_error(&fatFsObjects.file) != 0)
  {
    return READ_FAILED;
  }
  if (got == KVR_NULL)
  {
    /* Nothing read before the end of the file: the read failed without setting the error
     * flag (a card removed during the update makes the file object invalid). */
    return (f_eof(&fatFsObjects.file) != 0) ? READ_NOTHING : READ_FAILED;
  }
  kvr_int16u stored = kLineBufferSize - 1U;
  while ((stored > 0U) && (lineParseObject.line[stored] != '\0'))
  {
    --stored;
  }
  const kvr_bool complete =
    ((stored > 0U) && (lineParseObject.line[stored - 1U] == '\n')) || (f_eof(&fatFsObjects.file) != 0) ? KVR_TRUE : KVR_FALSE;
  if (skippingLineTail == KVR_TRUE)
  {
    if (complete == KVR_TRUE)
    {
      skippingLineTail = KVR_FALSE;
    }
    return READ_NOTHING;
  }
  if (complete == KVR_FALSE)
  {
    if (FileSrecGetLineType(lineParseObject.line) != LINE_TYPE_UNSUPPORTED)
    {
      return READ_TOO_LONG;
    }
    skippingLineTail = KVR_TRUE;
  }
  return READ_LINE;
}

/* Logs and erases the collected block; KVR_FALSE after a failure (already reported). */
kvr_bool FileEraseCollectedBlock(void)
{
  FileLog("Erasing ");
  FileLogDecimal(eraseInfo.total_size);
  FileLog(" bytes from memory at 0x");
  FileLogAddress(eraseInfo.start_address);
  FileLog("...");
  if (NvmErase(eraseInfo.start_address, eraseInfo.total_size) != KVR_TRUE)
  {
    FileFail(kErrErase, "ERROR\n\r", KVR_TRUE);
    return KVR_FALSE;
  }
  return KVR_TRUE;
}

void FileStepStarting(void)
{
  NvmInit();
#if (BOOT_FILE_STARTED_HOOK_ENABLE > 0)
  FileFirmwareUpdateStartedHook();
#endif
  FileLog("Firmware update request detected\n\r");
  FileLog("Opening firmware file for reading...");
  if (f_open(&fatFsObjects.file, FileGetFirmwareFilenameHook(), FA_READ) != FR_OK)
  {
    FileFail(kErrOpen, "ERROR\n\r", KVR_FALSE);
    return;
  }
  FileLog("OK\n\r");
  FileLog("Starting the programming sequence\n\r");
  FileLog("Parsing firmware file to detect erase blocks...");
  eraseInfo.start_address = 0;
  eraseInfo.total_size = 0;
  skippingLineTail = KVR_FALSE;
  terminationSeen = KVR_FALSE;
  dataRecordCount = 0;
  firmwareUpdateState = FIRMWARE_UPDATE_STATE_ERASING;
}

void FileStepErasing(void)
{
  const tReadResult read = FileReadLine();
  if (read == READ_FAILED)
  {
    FileFail(kErrRead, "ERROR\n\r", KVR_TRUE);
    return;
  }
  if (read == READ_TOO_LONG)
  {
    FileFail(kErrChecksum, "ERROR\n\r", KVR_TRUE);
    return;
  }
  kvr_int16s n = 0;
  if (read == READ_LINE)
  {
    n = FileSrecParseLine(lineParseObject.line, &lineParseObject.address, KVR_NULL);
    if (n < 0)
    {
      FileFail(kErrChecksum, "ERROR\n\r", KVR_TRUE);
      return;
    }
    if (FileSrecGetLineType(lineParseObject.line) != LINE_TYPE_UNSUPPORTED)
    {
      ++dataRecordCount;
      terminationSeen = KVR_FALSE;
    }
    else if (FileSrecEndsFile(lineParseObject.line, dataRecordCount) == KVR_TRUE)
    {
      terminationSeen = KVR_TRUE;
    }
  }
  if (n > 0)
  {
    const kvr_addr address = lineParseObject.address;
    if (eraseInfo.total_size == 0U)
    {
      eraseInfo.start_address = address;
      eraseInfo.total_size = (kvr_int32u)n;
    }
    else if (((kvr_int64u)eraseInfo.start_address + eraseInfo.total_size) == (kvr_int64u)address)
    {
      eraseInfo.total_size += (kvr_int32u)n;
    }
    else
    {
      FileLog("OK\n\r");
      if (FileEraseCollectedBlock() == KVR_FALSE)
      {
        return;
      }
      FileLog("OK\n\r");
      FileLog("Parsing firmware file to detect erase blocks...");
      eraseInfo.start_address = address;
      eraseInfo.total_size = (kvr_int32u)n;
    }
  }
  if (f_eof(&fatFsObjects.file) != 0)
  {
    /* The tools end their S-records with a termination or count record: without one the
     * file was cut short, and programming it would seal an incomplete program. */
    if (terminationSeen != KVR_TRUE)
    {
      FileFail(kErrRead, "ERROR\n\r", KVR_TRUE);
      return;
    }
    if (f_lseek(&fatFsObjects.file, 0) != FR_OK)
    {
      FileFail(kErrRewind, "ERROR\n\r", KVR_TRUE);
      return;
    }
    if (eraseInfo.total_size > 0U)
    {
      FileLog("OK\n\r");
      if (FileEraseCollectedBlock() == KVR_FALSE)
      {
        return;
      }
    }
    FileLog("OK\n\r");
    skippingLineTail = KVR_FALSE;
    firmwareUpdateState = FIRMWARE_UPDATE_STATE_PROGRAMMING;
  }
}

void FileStepProgramming(void)
{
  const tReadResult read = FileReadLine();
  if (read == READ_FAILED)
  {
    FileFail(kErrRead, "Reading line from file...ERROR\n\r", KVR_TRUE);
    return;
  }
  if (read == READ_TOO_LONG)
  {
    FileFail(kErrChecksum, "Invalid checksum found...ERROR\n\r", KVR_TRUE);
    return;
  }
  kvr_int16s n = 0;
  if (read == READ_LINE)
  {
    n = FileSrecParseLine(lineParseObject.line, &lineParseObject.address, lineParseObject.data);
    if (n < 0)
    {
      FileFail(kErrChecksum, "Invalid checksum found...ERROR\n\r", KVR_TRUE);
      return;
    }
  }
  if (n > 0)
  {
    FileLog("Programming ");
    FileLogDecimal((kvr_int32u)n);
    FileLog(" bytes to memory at 0x");
    FileLogAddress(lineParseObject.address);
    FileLog("...");
    if (NvmWrite(lineParseObject.address, (kvr_int32u)n, lineParseObject.data) != KVR_TRUE)
    {
      FileFail(kErrProgram, "ERROR\n\r", KVR_TRUE);
      return;
    }
    FileLog("OK\n\r");
  }
  if (f_eof(&fatFsObjects.file) != 0)
  {
    FileLog("Writing program checksum...");
    if (NvmDone() != KVR_TRUE)
    {
      FileFail(kErrDone, "ERROR\n\r", KVR_TRUE);
      return;
    }
    FileLog("OK\n\r");
    FileLog("Closing firmware file\n\r");
    (void)f_close(&fatFsObjects.file);
    FileLog("Firmware update successfully completed\n\r");
    firmwareUpdateState = FIRMWARE_UPDATE_STATE_IDLE;
#if (BOOT_FILE_COMPLETED_HOOK_ENABLE > 0)
    FileFirmwareUpdateCompletedHook();
#endif
    CpuStartUserProgram();
  }
}

} /* namespace */

void FileInit(void)
{
  firmwareUpdateState = FIRMWARE_UPDATE_STATE_IDLE;
  /* Registers the volume; it is mounted on the first access. */
  const FRESULT result = f_mount(&fatFsObjects.fs, "0:", 0);
  ASSERT_RT(result == FR_OK);
}

kvr_bool FileIsIdle(void)
{
  return (firmwareUpdateState == FIRMWARE_UPDATE_STATE_IDLE) ? KVR_TRUE : KVR_FALSE;
}

kvr_bool FileHandleFirmwareUpdateRequest(void)
{
#if (BOOT_COM_ENABLE > 0)
  if (ComIsConnected() == KVR_TRUE)
  {
    return KVR_FALSE;
  }
#endif
  if (firmwareUpdateState != FIRMWARE_UPDATE_STATE_IDLE)
  {
    return KVR_FALSE;
  }
  if (FileIsFirmwareUpdateRequestedHook() == KVR_TRUE)
  {
    firmwareUpdateState = FIRMWARE_UPDATE_STATE_STARTING;
    return KVR_TRUE;
  }
  return KVR_FALSE;
}

void FileTask(void)
{
  switch (firmwareUpdateState)
  {
    case FIRMWARE_UPDATE_STATE_STARTING:
      FileStepStarting();
      break;
    case FIRMWARE_UPDATE_STATE_ERASING:
      FileStepErasing();
      break;
    case FIRMWARE_UPDATE_STATE_PROGRAMMING:
      FileStepProgramming();
      break;
    default:
      break;
  }
}

tSrecLineType FileSrecGetLineType(const kvr_char *line)
{
  if ((line == KVR_NULL) || (FileLibToUpper(line[0]) != 'S'))
  {
    return LINE_TYPE_UNSUPPORTED;
  }
  switch (line[1])
  {
    case '1':
      return LINE_TYPE_S1;
    case '2':
      return LINE_TYPE_S2;
    case '3':
      return LINE_TYPE_S3;
    default:
      return LINE_TYPE_UNSUPPORTED;
  }
}

/* The count byte N at characters 2-3, then N - 1 bytes and the checksum: the ones'
 * complement of the low byte of the sum of count, address and data. A line too short for
 * its count, with a character that is no hexadecimal digit, or with text after the
 * checksum, fails. */
kvr_bool FileSrecVerifyChecksum(const kvr_char *line)
{
  if ((line == KVR_NULL) || (line[0] == '\0') || (line[1] == '\0'))
  {
    return KVR_FALSE;
  }
  kvr_int8u count;
  if ((FileLibReadHexByte(line, 2, &count) == KVR_FALSE) || (count == 0U))
  {
    return KVR_FALSE;
  }
  kvr_int8u sum = count;
  kvr_int16u pos = 4;
  for (kvr_int16u i = 1; i < count; ++i)
  {
    kvr_int8u value;
    if (FileLibReadHexByte(line, pos, &value) == KVR_FALSE)
    {
      return KVR_FALSE;
    }
    sum = (kvr_int8u)(sum + value);
    pos = (kvr_int16u)(pos + 2U);
  }
  kvr_int8u checksum;
  if (FileLibReadHexByte(line, pos, &checksum) == KVR_FALSE)
  {
    return KVR_FALSE;
  }
  /* Only white space may follow the checksum: two records run together by a damaged line
   * end would otherwise lose the second one without an error. */
  for (kvr_int16u i = (kvr_int16u)(pos + 2U); line[i] != '\0'; ++i)
  {
    const kvr_char c = line[i];
    if ((c != ' ') && (c != '\t') && (c != '\r') && (c != '\n'))
    {
      return KVR_FALSE;
    }
  }
  return (checksum == (kvr_int8u)~sum) ? KVR_TRUE : KVR_FALSE;
}

kvr_int16s FileSrecParseLine(const kvr_char *line, kvr_addr *address, kvr_int8u *data)
{
  ASSERT_RT(line != KVR_NULL);
  ASSERT_RT(address != KVR_NULL);
  const tSrecLineType type = FileSrecGetLineType(line);
  if (type == LINE_TYPE_UNSUPPORTED)
  {
    return 0;
  }
  if (FileSrecVerifyChecksum(line) != KVR_TRUE)
  {
    return -1;
  }
  const kvr_int8u count = FileLibHexStringToByte(&line[2]);
  const kvr_int8u addr_bytes = FileSrecAddressBytes(type);
  /* The count must cover address and checksum, and the data must fit the data buffer. */
  if (count < (kvr_int8u)(addr_bytes + 1U))
  {
    return -1;
  }
  const kvr_int16u n = (kvr_int16u)(count - addr_bytes - 1U);
  if (n > kMaxDataBytes)
  {
    return -1;
  }
  kvr_addr value = 0;
  for (kvr_int8u i = 0; i < addr_bytes; ++i)
  {
    value = (value << 8) | FileLibHexStringToByte(&line[4U + (2U * i)]);
  }
  /* A record whose last byte would lie beyond 2^32 - 1 wraps: refused like a bad line. */
  if (((kvr_int64u)value + n) > 0x100000000ULL)
  {
    return -1;
  }
  *address = value;
  if (data != KVR_NULL)
  {
    const kvr_int16u first = (kvr_int16u)(4U + (2U * addr_bytes));
    for (kvr_int16u i = 0; i < n; ++i)
    {
      data[i] = FileLibHexStringToByte(&line[first + (2U * i)]);
    }
  }
  return (kvr_int16s)n;
}

#endif /* BOOT_FILE_SYS_ENABLE > 0 */
