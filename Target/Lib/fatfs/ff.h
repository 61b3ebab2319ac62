/* A FAT12/16/32 file system for one volume of 512-byte sectors with long file names
 * (code page 437), in fixed static memory. Its API is the subset of the FatFs R0.12
 * interface that the bootloaders call. */
#ifndef FF_H
#define FF_H

#include "integer.h"
#include "ffconf.h"

#if (_MAX_SS != 512) || (_MIN_SS != 512)
#error "ffconf.h: only 512-byte sectors are supported"
#endif
#if (_VOLUMES != 1)
#error "ffconf.h: only one volume is supported"
#endif
#if (_USE_LFN != 1) || (_LFN_UNICODE != 0) || (_CODE_PAGE != 437)
#error "ffconf.h: long file names in code page 437 with a static buffer are required"
#endif

typedef char TCHAR;
typedef DWORD FSIZE_t;

/* File system types (FATFS.fs_type) */
#define FS_FAT12 1
#define FS_FAT16 2
#define FS_FAT32 3

/* A mounted volume: geometry and the one sector window for FAT and directory sectors. */
typedef struct {
  BYTE  fs_type;    /* 0: not mounted */
  BYTE  drv;        /* physical drive */
  BYTE  n_fats;     /* number of FAT copies */
  BYTE  wflag;      /* win[] differs from the disk */
  BYTE  fsi_flag;   /* bit 0: FSInfo needs writing; bit 7: no FSInfo */
  WORD  id;         /* mount identifier; open files carry it */
  WORD  n_rootdir;  /* root directory entries (FAT12/16) */
  WORD  csize;      /* sectors per cluster */
  DWORD last_clst;  /* last allocated cluster (search hint) */
  DWORD free_clst;  /* free clusters, 0xFFFFFFFF when unknown */
  DWORD n_fatent;   /* clusters + 2 */
  DWORD fsize;      /* sectors per FAT */
  DWORD volbase;    /* first sector of the volume */
  DWORD fatbase;    /* first sector of the first FAT */
  DWORD dirbase;    /* root directory: sector (FAT12/16) or cluster (FAT32) */
  DWORD database;   /* first sector of cluster 2 */
  DWORD fsi_sect;   /* FSInfo sector (FAT32) */
  DWORD winsect;    /* sector in win[], 0xFFFFFFFF for none */
  BYTE  win[_MAX_SS];
} FATFS;

/* Identification of an open object. */
typedef struct {
  FATFS  *fs;
  WORD    id;
  BYTE    attr;
  BYTE    stat;
  DWORD   sclust;   /* first cluster, 0 for an empty file */
  FSIZE_t objsize;
} _FDID;

/* An open file. */
typedef struct {
  _FDID   obj;
  BYTE    flag;      /* access mode and state flags */
  BYTE    err;       /* first error that aborted an operation; sticky */
  FSIZE_t fptr;      /* read/write position */
  DWORD   clust;     /* cluster in the chain at index cidx, 0 for none */
  DWORD   cidx;      /* index of clust within the chain */
  DWORD   sect;      /* sector held in buf[], 0 for none */
  DWORD   dir_sect;  /* sector of the directory entry */
  WORD    dir_ofs;   /* byte offset of the entry in that sector */
  BYTE    buf[_MAX_SS];
} FIL;

/* Information about a file or directory (f_stat). */
typedef struct {
  FSIZE_t fsize;
  WORD    fdate;
  WORD    ftime;
  BYTE    fattrib;
  TCHAR   altname[13];         /* short name */
  TCHAR   fname[_MAX_LFN + 1]; /* long name, or the short name when there is none */
} FILINFO;

typedef enum {
  FR_OK = 0,              /* succeeded */
  FR_DISK_ERR,            /* the disk layer failed */
  FR_INT_ERR,             /* inconsistent volume structure */
  FR_NOT_READY,           /* drive not ready */
  FR_NO_FILE,             /* file not found */
  FR_NO_PATH,             /* path not found */
  FR_INVALID_NAME,        /* malformed path name */
  FR_DENIED,              /* access denied or directory full */
  FR_EXIST,               /* object exists */
  FR_INVALID_OBJECT,      /* file object not valid */
  FR_WRITE_PROTECTED,     /* medium write protected */
  FR_INVALID_DRIVE,       /* drive number not valid */
  FR_NOT_ENABLED,         /* no volume registered */
  FR_NO_FILESYSTEM,       /* no valid FAT volume */
  FR_MKFS_ABORTED,
  FR_TIMEOUT,
  FR_LOCKED,
  FR_NOT_ENOUGH_CORE,
  FR_TOO_MANY_OPEN_FILES,
  FR_INVALID_PARAMETER
} FRESULT;

FRESULT f_mount(FATFS *fs, const TCHAR *path, BYTE opt);
FRESULT f_open(FIL *fp, const TCHAR *path, BYTE mode);
FRESULT f_close(FIL *fp);
FRESULT f_read(FIL *fp, void *buff, UINT btr, UINT *br);
FRESULT f_write(FIL *fp, const void *buff, UINT btw, UINT *bw);
FRESULT f_lseek(FIL *fp, FSIZE_t ofs);
FRESULT f_sync(FIL *fp);
FRESULT f_stat(const TCHAR *path, FILINFO *fno);
FRESULT f_unlink(const TCHAR *path);
TCHAR  *f_gets(TCHAR *buff, int len, FIL *fp);
int     f_putc(TCHAR c, FIL *fp);
int     f_puts(const TCHAR *str, FIL *fp);

#define f_eof(fp)   ((int)((fp)->fptr == (fp)->obj.objsize))
#define f_error(fp) ((fp)->err)
#define f_tell(fp)  ((fp)->fptr)
#define f_size(fp)  ((fp)->obj.objsize)

#ifndef EOF
#define EOF (-1)
#endif

/* Access modes and open method flags (f_open) */
#define FA_READ          0x01
#define FA_WRITE         0x02
#define FA_OPEN_EXISTING 0x00
#define FA_CREATE_NEW    0x04
#define FA_CREATE_ALWAYS 0x08
#define FA_OPEN_ALWAYS   0x10
#define FA_OPEN_APPEND   0x30

/* File attribute bits */
#define AM_RDO 0x01
#define AM_HID 0x02
#define AM_SYS 0x04
#define AM_DIR 0x10
#define AM_ARC 0x20

#endif /* FF_H */
