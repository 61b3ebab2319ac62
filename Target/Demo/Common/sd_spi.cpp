/* SD and MMC cards in SPI mode: initialisation (CMD0, CMD8, ACMD41/CMD1, CMD58/CMD16),
 * single- and multiple-block transfers and the disk-control commands, polled, with every
 * wait bounded by the millisecond timer. Only drive 0 exists; sectors are 512 bytes. */
#include "boot.h"
#include "sd_spi.h"

namespace {

/* Commands; application commands carry 0x80 and are preceded by CMD55. */
constexpr BYTE CMD0   = 0U;
constexpr BYTE CMD1   = 1U;
constexpr BYTE CMD8   = 8U;
constexpr BYTE CMD9   = 9U;
constexpr BYTE CMD10  = 10U;
constexpr BYTE CMD12  = 12U;
constexpr BYTE CMD16  = 16U;
constexpr BYTE CMD17  = 17U;
constexpr BYTE CMD18  = 18U;
constexpr BYTE CMD24  = 24U;
constexpr BYTE CMD25  = 25U;
constexpr BYTE CMD55  = 55U;
constexpr BYTE CMD58  = 58U;
constexpr BYTE ACMD13 = 0x80U | 13U;
constexpr BYTE ACMD23 = 0x80U | 23U;
constexpr BYTE ACMD41 = 0x80U | 41U;

/* Card type flags. */
constexpr UINT CT_MMC   = 0x01U;
constexpr UINT CT_SD1   = 0x02U;
constexpr UINT CT_SD2   = 0x04U;
constexpr UINT CT_BLOCK = 0x08U;

constexpr BYTE TOKEN_DATA       = 0xFEU;  /* single block, and each block of a multiple read */
constexpr BYTE TOKEN_MULTI_DATA = 0xFCU;  /* each block of a multiple write */
constexpr BYTE TOKEN_STOP       = 0xFDU;
constexpr BYTE DATA_ACCEPTED    = 0x05U;

constexpr UINT SECTOR_SIZE = 512U;
constexpr kvr_int32u READY_TIMEOUT_MS = 500U;
constexpr kvr_int32u TOKEN_TIMEOUT_MS = 100U;
constexpr kvr_int32u INIT_TIMEOUT_MS  = 1000U;

volatile DSTATUS Stat = STA_NOINIT;
UINT CardType;

bool Elapsed(kvr_int32u start, kvr_int32u limit_ms)
{
  return (TimerGet() - start) >= limit_ms;
}

void rcvr_spi_m(BYTE *dst)
{
  *dst = SdSpiExchange(0xFFU);
}

void send_initial_clock_train(void)
{
  SdSpiSelectLine(false);
  SdSpiDataOutForcedHigh(true);
  for (int i = 0; i < 10; ++i)  /* 80 clock cycles */
  {
    SdSpiClockTrainByte();
  }
  SdSpiDataOutForcedHigh(false);
}

void power_on(void)
{
  SdSpiPowerOn();
  send_initial_clock_train();
}

void power_off(void)
{
  Stat = (DSTATUS)(Stat | STA_NOINIT);
}

int wait_ready(void)
{
  const kvr_int32u start = TimerGet();
  BYTE res;
  do
  {
    res = SdSpiExchange(0xFFU);
    SdSpiService();
  } while ((res != 0xFFU) && !Elapsed(start, READY_TIMEOUT_MS));
  return (res == 0xFFU) ? 1 : 0;
}

void deselect(void)
{
  SdSpiSelectLine(false);
  (void)SdSpiExchange(0xFFU);  /* lets the card release its data line */
}

int select(void)
{
  SdSpiSelectLine(true);
  (void)SdSpiExchange(0xFFU);
  if (wait_ready() != 0)
  {
    return 1;
  }
  deselect();
  return 0;
}

int rcvr_datablock(BYTE *buff, UINT btr)
{
  const kvr_int32u start = TimerGet();
  BYTE token;
  do
  {
    token = SdSpiExchange(0xFFU);
    SdSpiService();
  } while ((token == 0xFFU) && !Elapsed(start, TOKEN_TIMEOUT_MS));
  if (token != TOKEN_DATA)
  {
    return 0;
  }
  for (UINT i = 0U; i < btr; i += 2U)
  {
    rcvr_spi_m(&buff[i]);
    rcvr_spi_m(&buff[i + 1U]);
    SdSpiService();
  }
  (void)SdSpiExchange(0xFFU);  /* CRC, not checked */
  (void)SdSpiExchange(0xFFU);
  return 1;
}

int xmit_datablock(const BYTE *buff, BYTE token)
{
  if (wait_ready() == 0)
  {
    return 0;
  }
  (void)SdSpiExchange(token);
  if (token == TOKEN_STOP)
  {
    return 1;
  }
  for (UINT i = 0U; i < SECTOR_SIZE; i += 2U)
  {
    (void)SdSpiExchange(buff[i]);
    (void)SdSpiExchange(buff[i + 1U]);
    SdSpiService();
  }
  (void)SdSpiExchange(0xFFU);  /* dummy CRC */
  (void)SdSpiExchange(0xFFU);
  const BYTE resp = SdSpiExchange(0xFFU);
  return ((resp & 0x1FU) == DATA_ACCEPTED) ? 1 : 0;
}

BYTE send_cmd(BYTE cmd, DWORD arg)
{
  if ((cmd & 0x80U) != 0U)
  {
    cmd = (BYTE)(cmd & 0x7FU);
    const BYTE res = send_cmd(CMD55, 0U);
    if (res > 1U)
    {
      return res;
    }
  }
  deselect();
  if (select() == 0)
  {
    return 0xFFU;
  }
  (void)SdSpiExchange((BYTE)(0x40U | cmd));
  (void)SdSpiExchange((BYTE)(arg >> 24));
  (void)SdSpiExchange((BYTE)(arg >> 16));
  (void)SdSpiExchange((BYTE)(arg >> 8));
  (void)SdSpiExchange((BYTE)arg);
  BYTE crc = 0x01U;
  if (cmd == CMD0)
  {
    crc = 0x95U;
  }
  else if (cmd == CMD8)
  {
    crc = 0x87U;
  }
  (void)SdSpiExchange(crc);
  if (cmd == CMD12)
  {
    (void)SdSpiExchange(0xFFU);  /* stuff byte */
  }
  BYTE res = 0xFFU;
  for (int n = 0; n < 10; ++n)
  {
    res = SdSpiExchange(0xFFU);
    SdSpiService();
    if ((res & 0x80U) == 0U)
    {
      break;
    }
  }
  return res;
}

/* value shifted left by `shift` bits, or right for a negative shift: a damaged register
 * can give exponents below the range of real cards. */
DWORD ScaleBy(DWORD value, int shift)
{
  return (shift >= 0) ? (value << shift) : (value >> -shift);
}

DWORD SectorCountFromCsd(const BYTE *csd)
{
  if ((csd[0] >> 6) == 1U)
  {
    const DWORD c_size = (DWORD)csd[9] + ((DWORD)csd[8] << 8) + ((DWORD)(csd[7] & 0x3FU) << 16);
    return (c_size + 1U) << 10;
  }
  const int n = (csd[5] & 0x0F) + (csd[10] >> 7) + ((csd[9] & 0x03) << 1) + 2;
  const DWORD c = (DWORD)(csd[8] >> 6) + ((DWORD)csd[7] << 2) + ((DWORD)(csd[6] & 0x03U) << 10) + 1U;
  return ScaleBy(c, n - 9);
}

bool EraseBlockSize(DWORD *size)
{
  BYTE buf[16];
  if ((CardType & CT_SD2) != 0U)
  {
    if (send_cmd(ACMD13, 0U) != 0U)
    {
      return false;
    }
    (void)SdSpiExchange(0xFFU);  /* second byte of the R2 response */
    if (rcvr_datablock(buf, 16U) == 0)
    {
      return false;
    }
    for (int n = 0; n < 48; ++n)  /* rest of the 64-byte status and its CRC */
    {
      (void)SdSpiExchange(0xFFU);
    }
    *size = 16UL << (buf[10] >> 4);
    return true;
  }
  if ((send_cmd(CMD9, 0U) != 0U) || (rcvr_datablock(buf, 16U) == 0))
  {
    return false;
  }
  if ((CardType & CT_SD1) != 0U)
  {
    *size = ScaleBy(((DWORD)(buf[10] & 0x3FU) << 1) + ((DWORD)buf[11] >> 7) + 1U, (buf[13] >> 6) - 1);
  }
  else
  {
    *size = (((DWORD)(buf[10] & 0x7CU) >> 2) + 1U) * ((((DWORD)buf[11] & 0x03U) << 3) + ((DWORD)buf[11] >> 5) + 1U);
  }
  return true;
}

} /* namespace */

DSTATUS disk_initialize(BYTE pdrv)
{
  if (pdrv != 0U)
  {
    return STA_NOINIT;
  }
  if ((Stat & STA_NODISK) != 0U)
  {
    return Stat;
  }
  power_on();
  SdSpiSelectLine(true);
  UINT ty = 0U;
  if (send_cmd(CMD0, 0U) == 1U)
  {
    const kvr_int32u start = TimerGet();
    if (send_cmd(CMD8, 0x1AAU) == 1U)
    {
      BYTE ocr[4];
      for (BYTE &b : ocr)
      {
        rcvr_spi_m(&b);
      }
      if ((ocr[2] == 0x01U) && (ocr[3] == 0xAAU))
      {
        while (!Elapsed(start, INIT_TIMEOUT_MS) && (send_cmd(ACMD41, 0x40000000U) != 0U))
        {
        }
        /* The card has left idle state (ACMD41 answered 0); an R1 that still shows only the
         * idle bit carries no error, and some card models send it with the OCR. */
        if (!Elapsed(start, INIT_TIMEOUT_MS) && (send_cmd(CMD58, 0U) <= 1U))
        {
          for (BYTE &b : ocr)
          {
            rcvr_spi_m(&b);
          }
          ty = ((ocr[0] & 0x40U) != 0U) ? (CT_SD2 | CT_BLOCK) : CT_SD2;
        }
      }
    }
    else
    {
      BYTE init_cmd;
      if (send_cmd(ACMD41, 0U) <= 1U)
      {
        ty = CT_SD1;
        init_cmd = ACMD41;
      }
      else
      {
        ty = CT_MMC;
        init_cmd = CMD1;
      }
      for (;;)
      {
        if (Elapsed(start, INIT_TIMEOUT_MS))
        {
          break;
        }
        SdSpiService();
        if (send_cmd(init_cmd, 0U) == 0U)
        {
          break;
        }
      }
      if (Elapsed(start, INIT_TIMEOUT_MS) || (send_cmd(CMD16, SECTOR_SIZE) != 0U))
      {
        ty = 0U;
      }
    }
  }
  CardType = ty;
  deselect();
  if (ty != 0U)
  {
    Stat = (DSTATUS)(Stat & ~STA_NOINIT);
    SdSpiSetMaxSpeed();
  }
  else
  {
    power_off();
  }
  return Stat;
}

DSTATUS disk_status(BYTE pdrv)
{
  return (pdrv != 0U) ? STA_NOINIT : Stat;
}

DRESULT disk_read(BYTE pdrv, BYTE *buff, DWORD sector, UINT count)
{
  if ((pdrv != 0U) || (count == 0U))
  {
    return RES_PARERR;
  }
  if ((Stat & STA_NOINIT) != 0U)
  {
    return RES_NOTRDY;
  }
  if ((CardType & CT_BLOCK) == 0U)
  {
    sector *= SECTOR_SIZE;
  }
  if (count == 1U)
  {
    if ((send_cmd(CMD17, sector) == 0U) && (rcvr_datablock(buff, SECTOR_SIZE) != 0))
    {
      count = 0U;
    }
  }
  else if (send_cmd(CMD18, sector) == 0U)
  {
    do
    {
      if (rcvr_datablock(buff, SECTOR_SIZE) == 0)
      {
        break;
      }
      buff += SECTOR_SIZE;
      SdSpiService();
    } while (--count != 0U);
    (void)send_cmd(CMD12, 0U);
  }
  deselect();
  return (count == 0U) ? RES_OK : RES_ERROR;
}

DRESULT disk_write(BYTE pdrv, const BYTE *buff, DWORD sector, UINT count)
{
  if ((pdrv != 0U) || (count == 0U))
  {
    return RES_PARERR;
  }
  if ((Stat & STA_NOINIT) != 0U)
  {
    return RES_NOTRDY;
  }
  if ((Stat & STA_PROTECT) != 0U)
  {
    return RES_WRPRT;
  }
  if ((CardType & CT_BLOCK) == 0U)
  {
    sector *= SECTOR_SIZE;
  }
  if (count == 1U)
  {
    if ((send_cmd(CMD24, sector) == 0U) && (xmit_datablock(buff, TOKEN_DATA) != 0))
    {
      count = 0U;
    }
  }
  else
  {
    if ((CardType & (CT_SD1 | CT_SD2)) != 0U)
    {
      (void)send_cmd(ACMD23, count);
    }
    if (send_cmd(CMD25, sector) == 0U)
    {
      do
      {
        if (xmit_datablock(buff, TOKEN_MULTI_DATA) == 0)
        {
          break;
        }
        buff += SECTOR_SIZE;
        SdSpiService();
      } while (--count != 0U);
      if (xmit_datablock(nullptr, TOKEN_STOP) == 0)
      {
        count = 1U;
      }
    }
  }
  deselect();
  return (count == 0U) ? RES_OK : RES_ERROR;
}

DRESULT disk_ioctl(BYTE pdrv, BYTE cmd, void *buff)
{
  if (pdrv != 0U)
  {
    return RES_PARERR;
  }
  if ((Stat & STA_NOINIT) != 0U)
  {
    return RES_NOTRDY;
  }
  DRESULT res = RES_ERROR;
  BYTE *ptr = static_cast<BYTE *>(buff);
  BYTE csd[16];
  switch (cmd)
  {
    case CTRL_SYNC:
      if (select() != 0)
      {
        res = RES_OK;
      }
      break;
    case GET_SECTOR_COUNT:
      if ((send_cmd(CMD9, 0U) == 0U) && (rcvr_datablock(csd, 16U) != 0))
      {
        *static_cast<DWORD *>(buff) = SectorCountFromCsd(csd);
        res = RES_OK;
      }
      break;
    case GET_BLOCK_SIZE:
      if (EraseBlockSize(static_cast<DWORD *>(buff)))
      {
        res = RES_OK;
      }
      break;
    case MMC_GET_TYPE:
      *ptr = (BYTE)CardType;
      res = RES_OK;
      break;
    case MMC_GET_CSD:
      if ((send_cmd(CMD9, 0U) == 0U) && (rcvr_datablock(ptr, 16U) != 0))
      {
        res = RES_OK;
      }
      break;
    case MMC_GET_CID:
      if ((send_cmd(CMD10, 0U) == 0U) && (rcvr_datablock(ptr, 16U) != 0))
      {
        res = RES_OK;
      }
      break;
    case MMC_GET_OCR:
      if (send_cmd(CMD58, 0U) == 0U)
      {
        for (int n = 0; n < 4; ++n)
        {
          rcvr_spi_m(ptr++);
          SdSpiService();
        }
        res = RES_OK;
      }
      break;
    case MMC_GET_SDSTAT:
      if (((CardType & CT_SD2) != 0U) && (send_cmd(ACMD13, 0U) == 0U))
      {
        (void)SdSpiExchange(0xFFU);
        if (rcvr_datablock(ptr, 64U) != 0)
        {
          res = RES_OK;
        }
      }
      break;
    default:
      res = RES_PARERR;
      break;
  }
  deselect();
  return res;
}
