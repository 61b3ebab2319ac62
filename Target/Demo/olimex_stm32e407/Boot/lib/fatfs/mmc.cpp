/* The STM32-E407 disk layer: FatFs drive calls forwarded to the SD template, logical unit 0.
 * The first disk_initialize decides: later calls report the disk ready without touching
 * the card. The drive number is not examined. */
#include "bsp_driver_sd.h"

namespace {
volatile BYTE DiskInitialized = 0U;
} /* namespace */

DSTATUS disk_initialize(BYTE pdrv)
{
  (void)pdrv;
  if (DiskInitialized != 0U)
  {
    return 0U;
  }
  DiskInitialized = 1U;
  return SD_initialize(0U);
}

DSTATUS disk_status(BYTE pdrv)
{
  (void)pdrv;
  return SD_status(0U);
}

DRESULT disk_read(BYTE pdrv, BYTE *buff, DWORD sector, UINT count)
{
  (void)pdrv;
  return SD_read(0U, buff, sector, count);
}

DRESULT disk_write(BYTE pdrv, const BYTE *buff, DWORD sector, UINT count)
{
  (void)pdrv;
  return SD_write(0U, buff, sector, count);
}

DRESULT disk_ioctl(BYTE pdrv, BYTE cmd, void *buff)
{
  (void)pdrv;
  return SD_ioctl(0U, cmd, buff);
}
