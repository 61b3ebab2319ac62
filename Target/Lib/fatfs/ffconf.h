/* Options of the FAT file system layer as the bootloaders use it. */
#ifndef FFCONF_H
#define FFCONF_H

#define _FS_READONLY   0      /* read and write */
#define _USE_STRFUNC   2      /* f_gets/f_puts; LF is written as CR LF, CR is dropped on input */
#define _USE_LFN       1      /* long file names, one static working buffer */
#define _MAX_LFN       255    /* longest long file name in characters */
#define _LFN_UNICODE   0      /* names in the API are code page characters */
#define _CODE_PAGE     437    /* U.S. code page for short names and name conversion */
#define _VOLUMES       1      /* one logical drive, "0:" */
#define _MIN_SS        512
#define _MAX_SS        512    /* sector size of every supported medium */
#define _FS_TINY       0      /* each open file has its own sector buffer */
#define _FS_NORTC      1      /* no real-time clock: a fixed time stamp for writes */
#define _NORTC_MON     1
#define _NORTC_MDAY    1
#define _NORTC_YEAR    2026
#define _FS_LOCK       0
#define _FS_REENTRANT  0

#endif /* FFCONF_H */
