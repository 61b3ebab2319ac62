/* The FatFs SD template of the STM32-E407: logical unit 0 on the board's SD glue. Block
 * transfers are polled; after each one the card must return to its transfer state, which
 * is awaited for at most a second, so a card that hangs fails the transfer instead of
 * stopping the bootloader. */
#include "boot.h"
#include "bsp_driver_sd.h"

namespace {
constexpr uint32_t kTransferTimeout = 0xFFFFFFFFU;
constexpr kvr_int32u kCardReadyTimeoutMs = 1000U;
constexpr DWORD kBlockSize = 512U;

volatile DSTATUS Stat = STA_NOINIT;

DSTATUS CheckStatus(void)
{
  Stat = STA_NOINIT;
  if (BSP_SD_GetCardState() == SD_TRANSFER_OK)
  {
    Stat = (DSTATUS)(Stat & ~STA_NOINIT);
  }
  return Stat;
}

bool CardReady(void)
{
  const kvr_int32u start = TimerGet();
  while (BSP_SD_GetCardState() != SD_TRANSFER_OK)
  {
    if ((TimerGet() - start) > kCardReadyTimeoutMs)
    {
      return false;
    }
  }
  return true;
}
} /* namespace */

DSTATUS SD_initialize(BYTE lun)
{
  (void)lun;
  Stat = STA_NOINIT;
  if (BSP_SD_Init() == MSD_OK)
  {
    Stat = CheckStatus();
  }
  return Stat;
}

DSTATUS SD_status(BYTE lun)
{
  (void)lun;
  return CheckStatus();
}

DRESULT SD_read(BYTE lun, BYTE *buff, DWORD sector, UINT count)
{
  (void)lun;
  if (BSP_SD_ReadBlocks((uint32_t *)buff, sector, count, kTransferTimeout) != MSD_OK)
  {
    return RES_ERROR;
  }
  return CardReady() ? RES_OK : RES_ERROR;
}

DRESULT SD_write(BYTE lun, const BYTE *buff, DWORD sector, UINT count)
{
  (void)lun;
  if (BSP_SD_WriteBlocks((uint32_t *)buff, sector, count, kTransferTimeout) != MSD_OK)
  {
    return RES_ERROR;
  }
  return CardReady() ? RES_OK : RES_ERROR;
}

DRESULT SD_ioctl(BYTE lun, BYTE cmd, void *buff)
{
  (void)lun;
  if ((Stat & STA_NOINIT) != 0U)
  {
    return RES_NOTRDY;
  }
  HAL_SD_CardInfoTypeDef info = {};
  switch (cmd)
  {
    case CTRL_SYNC:
      return RES_OK;
    case GET_SECTOR_COUNT:
      BSP_SD_GetCardInfo(&info);
      *(DWORD *)buff = info.LogBlockNbr;
      return RES_OK;
    case GET_SECTOR_SIZE:
      BSP_SD_GetCardInfo(&info);
      *(WORD *)buff = (WORD)info.LogBlockSize;
      return RES_OK;
    case GET_BLOCK_SIZE:
      BSP_SD_GetCardInfo(&info);
      *(DWORD *)buff = info.LogBlockSize / kBlockSize;
      return RES_OK;
    default:
      return RES_PARERR;
  }
}
