/* Ethernet controller on the chip. Frames move through the 32-bit FIFO port: a received
 * frame starts with a word holding its FIFO length (frame + 2 length bytes + 4 FCS bytes)
 * and the first two frame bytes; a frame to send starts with a word holding its payload
 * length (the frame less its 14 header bytes) and the first two frame bytes. */
#include "ti_ethernet.h"
#include "ti_hw.h"

using namespace ti;

namespace {

/* Waits until the MII interface is idle; false when it never becomes so. */
bool EthernetMiiIdle(kvr_addr base)
{
  for (kvr_int32u i = 0U; i < MAC_MII_POLLS; ++i)
  {
    if ((Reg(base + MAC_O_MCTL) & MAC_MCTL_START) == 0U)
    {
      return true;
    }
  }
  return false;
}

void EthernetMiiCommand(kvr_addr base, kvr_int8u reg, kvr_int32u command)
{
  SetReg(base + MAC_O_MCTL, (((kvr_int32u)reg << MAC_MCTL_REGADR_SHIFT) & MAC_MCTL_REGADR_M) | command |
                                MAC_MCTL_START);
}

} /* namespace */

void EthernetInitExpClk(kvr_addr base, kvr_int32u sysclk_hz)
{
  /* The slowest divider that keeps the management clock within its limit, as TI picks it. */
  SetReg(base + MAC_O_MDV, (sysclk_hz / 2U) / MAC_MDC_MAX_HZ);
}

void EthernetConfigSet(kvr_addr base, kvr_int32u config)
{
  const kvr_int32u tx = config & (ETH_CFG_TX_DPLXEN | ETH_CFG_TX_CRCEN | ETH_CFG_TX_PADEN);
  SetReg(base + MAC_O_TCTL, (Reg(base + MAC_O_TCTL) & MAC_TCTL_TXEN) | tx);
  kvr_int32u rx = Reg(base + MAC_O_RCTL) & MAC_RCTL_RXEN;
  if ((config & ETH_CFG_RX_BADCRCDIS) == 0U)
  {
    rx |= MAC_RCTL_BADCRC;
  }
  if ((config & ETH_CFG_RX_PRMSEN) != 0U)
  {
    rx |= MAC_RCTL_PRMS;
  }
  if ((config & ETH_CFG_RX_AMULEN) != 0U)
  {
    rx |= MAC_RCTL_AMUL;
  }
  SetReg(base + MAC_O_RCTL, rx);
}

void EthernetEnable(kvr_addr base)
{
  /* Empty receive FIFO around enabling: no half frame from before. */
  SetBits(base + MAC_O_RCTL, MAC_RCTL_RSTFIFO);
  SetBits(base + MAC_O_RCTL, MAC_RCTL_RXEN);
  SetBits(base + MAC_O_TCTL, MAC_TCTL_TXEN);
  SetBits(base + MAC_O_RCTL, MAC_RCTL_RSTFIFO);
}

void EthernetMACAddrSet(kvr_addr base, const kvr_int8u *mac)
{
  SetReg(base + MAC_O_IA0, (kvr_int32u)mac[0] | ((kvr_int32u)mac[1] << 8) | ((kvr_int32u)mac[2] << 16) |
                               ((kvr_int32u)mac[3] << 24));
  SetReg(base + MAC_O_IA1, (kvr_int32u)mac[4] | ((kvr_int32u)mac[5] << 8));
}

void EthernetIntDisable(kvr_addr base, kvr_int32u flags) { ClearBits(base + MAC_O_IM, flags); }

kvr_int32u EthernetIntStatus(kvr_addr base, bool masked)
{
  const kvr_int32u status = Reg(base + MAC_O_RIS);
  return masked ? (status & Reg(base + MAC_O_IM)) : status;
}

void EthernetIntClear(kvr_addr base, kvr_int32u flags) { SetReg(base + MAC_O_IACK, flags); }

kvr_int32u EthernetPHYRead(kvr_addr base, kvr_int8u reg)
{
  if (!EthernetMiiIdle(base))
  {
    return 0U;
  }
  EthernetMiiCommand(base, reg, 0U);
  if (!EthernetMiiIdle(base))
  {
    return 0U;
  }
  return Reg(base + MAC_O_MRXD) & 0xFFFFU;
}

void EthernetPHYWrite(kvr_addr base, kvr_int8u reg, kvr_int32u data)
{
  if (!EthernetMiiIdle(base))
  {
    return;
  }
  SetReg(base + MAC_O_MTXD, data & 0xFFFFU);
  EthernetMiiCommand(base, reg, MAC_MCTL_WRITE);
  (void)EthernetMiiIdle(base);
}

bool EthernetPacketAvail(kvr_addr base) { return (Reg(base + MAC_O_NP) & MAC_NP_M) != 0U; }

kvr_int32s EthernetPacketGetNonBlocking(kvr_addr base, kvr_int8u *buf, kvr_int32s len)
{
  if (!EthernetPacketAvail(base))
  {
    return 0;
  }
  kvr_int32u word = Reg(base + MAC_O_DATA);
  kvr_int32u fifo_len = word & 0xFFFFU;
  /* A length the FIFO cannot hold is read as a full FIFO, so reception goes on. */
  if (fifo_len > MAC_FIFO_BYTES)
  {
    fifo_len = MAC_FIFO_BYTES;
  }
  const kvr_int32s frame_len = (fifo_len > MAC_RX_LEN_EXTRA) ? (kvr_int32s)(fifo_len - MAC_RX_LEN_EXTRA) : 0;
  const bool fits = (frame_len > 0) && (frame_len <= len);
  /* Byte i of the FIFO data (the 2 length bytes first) is frame byte i - 2. */
  for (kvr_int32u i = 2U; i < fifo_len; ++i)
  {
    if ((i & 3U) == 0U)
    {
      word = Reg(base + MAC_O_DATA);
    }
    const kvr_int32s at = (kvr_int32s)i - 2;
    if (fits && at < frame_len)
    {
      buf[at] = (kvr_int8u)(word >> ((i & 3U) * 8U));
    }
  }
  return fits ? frame_len : -frame_len;
}

kvr_int32s EthernetPacketPut(kvr_addr base, const kvr_int8u *buf, kvr_int32s len)
{
  if (len < (kvr_int32s)MAC_TX_HEADER_BYTES || len > (kvr_int32s)MAC_TX_MAX_FRAME)
  {
    return -len;
  }
  /* The FIFO holds one frame: wait until the last one has gone. */
  while ((Reg(base + MAC_O_TR) & MAC_TR_NEWTX) != 0U)
  {
  }
  const kvr_int32u n = (kvr_int32u)len;
  kvr_int32u word = (n - MAC_TX_HEADER_BYTES) | ((kvr_int32u)buf[0] << 16) | ((kvr_int32u)buf[1] << 24);
  SetReg(base + MAC_O_DATA, word);
  word = 0U;
  for (kvr_int32u i = 2U; i < n; ++i)
  {
    const kvr_int32u lane = (i - 2U) & 3U;
    word |= (kvr_int32u)buf[i] << (lane * 8U);
    if (lane == 3U || i == n - 1U)
    {
      SetReg(base + MAC_O_DATA, word);
      word = 0U;
    }
  }
  SetReg(base + MAC_O_TR, MAC_TR_NEWTX);
  return len;
}
