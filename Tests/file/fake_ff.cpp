// Scripted file system calls over one in-memory file.
#include "fake_ff.h"

#include "ff.h"

namespace fakefs {

// Plays the file system for the file module from one shared Fs object, which a test scripts
// beforehand and whose counters it reads afterwards. Every file opened shows the same content, and
// the read position lives in the caller's FIL.
Fs &fs()
{
  static Fs f;
  return f;
}

void Reset() { fs() = Fs{}; }

}  // namespace fakefs

using fakefs::fs;

FRESULT f_mount(FATFS *, const TCHAR *, BYTE) { return fs().mount_fails ? FR_NOT_READY : FR_OK; }

FRESULT f_open(FIL *fp, const TCHAR *path, BYTE mode)
{
  ++fs().opens;
  fs().opened_path = path != nullptr ? path : "";
  if (fs().open_fails || path == nullptr || mode != FA_READ) return FR_NO_FILE;
  *fp = FIL{};
  fp->obj.objsize = static_cast<FSIZE_t>(fs().content.size());
  return FR_OK;
}

FRESULT f_close(FIL *)
{
  ++fs().closes;
  return FR_OK;
}

FRESULT f_lseek(FIL *fp, FSIZE_t ofs)
{
  ++fs().lseeks;
  if (fs().lseek_fails) return FR_DISK_ERR;
  // The exchange happens at a successful seek, so a test can change the file between two passes.
  if (!fs().content_after_rewind.empty()) {
    fs().content = fs().content_after_rewind;
    fp->obj.objsize = static_cast<FSIZE_t>(fs().content.size());
  }
  fp->fptr = ofs;
  return FR_OK;
}

// Reads like the real f_gets: at most len - 1 characters, through the first LF, CRs dropped.
TCHAR *f_gets(TCHAR *buff, int len, FIL *fp)
{
  // Calls count from 0 across all files, so the default of -1 never matches.
  const int call = fs().gets_calls++;
  if (call == fs().error_at_gets) {
    fp->err = FR_DISK_ERR;
    return nullptr;
  }
  if (call == fs().null_at_gets || fp->err != 0) return nullptr;
  int n = 0;
  while (n < len - 1 && fp->fptr < fs().content.size()) {
    const char c = fs().content[fp->fptr++];
    if (c == '\r') continue;
    buff[n++] = c;
    if (c == '\n') break;
  }
  buff[n] = 0;
  return n > 0 ? buff : nullptr;
}
