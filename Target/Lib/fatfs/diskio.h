/* The disk layer the FAT file system calls: one drive (0) of 512-byte sectors. A board's
 * SD-card driver implements it on the chip; Host/fatfs implements it over an image file. */
#ifndef FF_DISKIO_H
#define FF_DISKIO_H

#include "integer.h"

typedef BYTE DSTATUS;

typedef enum {
  RES_OK = 0,   /* done */
  RES_ERROR,    /* read/write error */
  RES_WRPRT,    /* write protected */
  RES_NOTRDY,   /* not ready */
  RES_PARERR    /* invalid parameter */
} DRESULT;

DSTATUS disk_initialize(BYTE pdrv);
DSTATUS disk_status(BYTE pdrv);
DRESULT disk_read(BYTE pdrv, BYTE *buff, DWORD sector, UINT count);
DRESULT disk_write(BYTE pdrv, const BYTE *buff, DWORD sector, UINT count);
DRESULT disk_ioctl(BYTE pdrv, BYTE cmd, void *buff);

/* Disk status bits */
#define STA_NOINIT  0x01  /* drive not initialised */
#define STA_NODISK  0x02  /* no medium */
#define STA_PROTECT 0x04  /* write protected */

/* disk_ioctl commands */
#define CTRL_SYNC        0  /* finish pending writes */
#define GET_SECTOR_COUNT 1  /* DWORD: number of sectors */
#define GET_SECTOR_SIZE  2  /* WORD: sector size */
#define GET_BLOCK_SIZE   3  /* DWORD: erase block size in sectors */
#define CTRL_TRIM        4

#endif /* FF_DISKIO_H */
