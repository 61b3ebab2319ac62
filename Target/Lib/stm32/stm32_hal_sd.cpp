/* The HAL SD calls on the SDIO card host: the card identified in SD mode at the
 * identification clock on a 1-bit bus, then polled block transfers through the FIFO. */
#include "stm32_hal_sd.h"
#include "kvr_mem.h"

namespace {

using namespace stm32::sdio;

// Drives an SD card by polling, with no interrupts or DMA. HAL_SD_Init must come first: it
// identifies the card and fills SdCard, whose address, type and size the later calls rely on. Card
// commands go through Command, mostly by way of CommandR1, which also judges the answer. A block
// transfer checks its range, arms the data path with StartData, sends the command, moves words
// through the FIFO and closes with EndData. Errors collect in the handle's ErrorCode.
constexpr kvr_int32u kInitClockDiv = 0x76U; /* 48 MHz / 120: below 400 kHz */
constexpr kvr_int32u kBlock = 512U;
constexpr kvr_int32u kVoltageWindow = 0x80100000U; /* 3.2-3.4 V, busy bit as the card reports */
constexpr kvr_int32u kHighCapacity = 0x40000000U;
constexpr kvr_int32u kOcrPowerUp = 0x80000000U;
// Status bits in an R1 response that make CommandR1 fail.
constexpr kvr_int32u kR1Errors = 0xFDFFE008U;
constexpr kvr_int32u kMaxVoltageTrials = 0xFFFFU;

enum Resp : kvr_int32u { kNone = 0U, kShort = CMD_WAITRESP_SHORT, kLong = CMD_WAITRESP_LONG };

kvr_addr Base(const SD_HandleTypeDef *hsd) { return static_cast<kvr_addr>(reinterpret_cast<uintptr_t>(hsd->Instance)); }
kvr_int32u Rd(const SD_HandleTypeDef *hsd, kvr_addr off) { return MemRead32(Base(hsd) + off); }
void Wr(const SD_HandleTypeDef *hsd, kvr_addr off, kvr_int32u v) { MemWrite32(Base(hsd) + off, v); }

/* Sends one command and waits for the command path to finish. Responses without a CRC
 * (R3) report CCRCFAIL, which the caller then accepts. Returns the static flags seen. */
kvr_int32u Command(SD_HandleTypeDef *hsd, kvr_int32u index, kvr_int32u arg, Resp resp)
{
  Wr(hsd, ICR, STA_CCRCFAIL | STA_CTIMEOUT | STA_CMDREND | STA_CMDSENT);
  Wr(hsd, ARG, arg);
  Wr(hsd, CMD, (index & CMD_CMDINDEX) | resp | CMD_CPSMEN);
  // A command without a response ends with CMDSENT; the others end with an answer, a CRC failure
  // or the hardware's command timeout.
  const kvr_int32u done = (resp == kNone) ? STA_CMDSENT : (STA_CMDREND | STA_CCRCFAIL | STA_CTIMEOUT);
  kvr_int32u sta;
  do {
    sta = Rd(hsd, STA);
  } while ((sta & done) == 0U);
  Wr(hsd, ICR, STA_CCRCFAIL | STA_CTIMEOUT | STA_CMDREND | STA_CMDSENT);
  return sta;
}

/* A command with an R1 (or R6) response: answered, CRC sound, for this command. */
bool CommandR1(SD_HandleTypeDef *hsd, kvr_int32u index, kvr_int32u arg, bool check_status = true)
{
  const kvr_int32u sta = Command(hsd, index, arg, kShort);
  // A CRC failure or timeout leaves CMDREND clear. R2 and R3 answers do not carry the command
  // index, so those commands call Command directly.
  if ((sta & STA_CMDREND) == 0U || (Rd(hsd, RESPCMD) & CMD_CMDINDEX) != index) return false;
  return !check_status || (Rd(hsd, RESP1) & kR1Errors) == 0U;
}

void Delay(uint32_t ms)
{
  const uint32_t start = HAL_GetTick();
  while ((HAL_GetTick() - start) < ms) {
  }
}

void SetClock(SD_HandleTypeDef *hsd, kvr_int32u div, kvr_int32u width)
{
  // Rewrites the whole register from the handle's Init settings, so only the divider and bus width
  // vary between calls.
  Wr(hsd, CLKCR, (div & CLKCR_CLKDIV) | CLKCR_CLKEN | hsd->Init.ClockEdge | hsd->Init.ClockBypass |
                      hsd->Init.ClockPowerSave | (width & CLKCR_WIDBUS) | hsd->Init.HardwareFlowControl);
}

/* Card size from the CSD: version 2.0 counts 512 KB units, version 1.0 blocks and a multiplier. */
void ReadCardSize(SD_HandleTypeDef *hsd)
{
  HAL_SD_CardInfoTypeDef *c = &hsd->SdCard;
  const uint32_t *csd = hsd->CSD;
  if ((csd[0] >> 30) == 1U) {
    // C_SIZE spans two response words. A value of 15159 gives 15160 * 1024 = 15523840 blocks of
    // 512 bytes.
    const uint32_t c_size = ((csd[1] & 0x3FU) << 16) | (csd[2] >> 16);
    c->BlockNbr = (c_size + 1U) * 1024U;
    c->BlockSize = kBlock;
  } else {
    const uint32_t c_size = ((csd[1] & 0x3FFU) << 2) | (csd[2] >> 30);
    const uint32_t mult = (csd[2] >> 15) & 7U;
    // C_SIZE 3839 with multiplier code 7 gives 3840 << 9 = 1966080 blocks; at 1024 bytes each that
    // becomes 3932160 logical blocks below.
    c->BlockNbr = (c_size + 1U) << (mult + 2U);
    c->BlockSize = 1U << ((csd[1] >> 16) & 0xFU);
  }
  // Reads and writes count in 512-byte blocks whatever the card's own size, and ValidRange checks
  // against this number.
  c->LogBlockNbr = c->BlockNbr * (c->BlockSize / kBlock);
  c->LogBlockSize = kBlock;
  c->Class = csd[1] >> 20;
}

HAL_StatusTypeDef Fail(SD_HandleTypeDef *hsd, kvr_int32u error)
{
  // Each stage has its own bit: 1 interface check, 2 voltage, 4 identification, 8 selection, 16
  // bus width, 32 request or transfer command, 64 data. They add up until HAL_SD_Init clears them.
  hsd->ErrorCode = hsd->ErrorCode | error;
  hsd->State = HAL_SD_STATE_READY;
  return HAL_ERROR;
}

/* Card address of a block: a byte address on standard-capacity cards. */
kvr_int32u CardAddress(const SD_HandleTypeDef *hsd, uint32_t block)
{
  // Block 100 becomes 51200 on a standard-capacity card and stays 100 on a high-capacity one.
  return (hsd->SdCard.CardType == 0U) ? block * kBlock : block;
}

bool ValidRange(const SD_HandleTypeDef *hsd, uint32_t block, uint32_t count)
{
  // Subtracting avoids the wrap of block + count: with 100 blocks, block 10 and count 0xFFFFFFFF
  // would add up to 9, but here the count is compared with 90. The middle test keeps the
  // subtraction from going below zero.
  return count != 0U && block < hsd->SdCard.LogBlockNbr && count <= hsd->SdCard.LogBlockNbr - block;
}

void StartData(SD_HandleTypeDef *hsd, uint32_t count, bool to_host)
{
  Wr(hsd, DCTRL, 0U);
  Wr(hsd, ICR, STA_STATIC);
  // The hardware data timeout is set to its maximum, leaving the caller's Timeout as the usual
  // limit.
  Wr(hsd, DTIMER, 0xFFFFFFFFU);
  Wr(hsd, DLEN, count * kBlock);
  // 9 is the block size as a power of two, 512 bytes. The enable bit goes in last, once length and
  // timeout are set.
  Wr(hsd, DCTRL, (9U << DCTRL_DBLOCKSIZE_SHIFT) | (to_host ? DCTRL_DTDIR : 0U) | DCTRL_DTEN);
}

/* Ends a transfer: stops a multi-block one, clears the data flags; false on a data error. */
bool EndData(SD_HandleTypeDef *hsd, uint32_t count, kvr_int32u errors)
{
  // Taken before the flags are cleared below, since the verdict rests on it. A transfer that ended
  // by timeout lacks DATAEND and so fails too.
  const kvr_int32u sta = Rd(hsd, STA);
  Wr(hsd, DCTRL, 0U);
  bool ok = (sta & errors) == 0U && (sta & STA_DATAEND) != 0U;
  // Multi-block transfers run until CMD12, so it is sent after an error as well; otherwise the
  // card would stay in the transfer.
  if (count > 1U && !CommandR1(hsd, 12U, 0U)) ok = false;
  Wr(hsd, ICR, STA_STATIC);
  return ok;
}

// The unsigned difference survives a tick wrap. A timeout of 0 expires at the first check.
bool TimedOut(uint32_t start, uint32_t timeout) { return (HAL_GetTick() - start) >= timeout; }

} /* namespace */

/* Boards with a card interface supply its clocks and pins. */
__attribute__((weak)) void HAL_SD_MspInit(SD_HandleTypeDef *hsd) { (void)hsd; }

HAL_StatusTypeDef HAL_SD_Init(SD_HandleTypeDef *hsd)
{
  if (hsd == nullptr) return HAL_ERROR;
  // Runs only from the reset state. Fail leaves READY, so a repeated init does not set up clocks
  // and pins again.
  if (hsd->State == HAL_SD_STATE_RESET) HAL_SD_MspInit(hsd);
  hsd->State = HAL_SD_STATE_BUSY;
  hsd->ErrorCode = 0U;

  /* Clock off, power on, clock on at the identification rate; the card wants 74 clocks. */
  Wr(hsd, CLKCR, kInitClockDiv);
  Wr(hsd, POWER, POWER_PWRCTRL_ON);
  SetClock(hsd, kInitClockDiv, SDIO_BUS_WIDE_1B);
  // At about 400 kHz even 1 ms gives some 400 clocks, well over the 74 needed.
  Delay(2U);

  (void)Command(hsd, 0U, 0U, kNone);
  HAL_SD_CardInfoTypeDef *card = &hsd->SdCard;
  // CMD8 offers the voltage range and a check pattern, which a version 2 card echoes. An older
  // card stays silent, so a timeout is accepted as version 0 and any other mismatch is an error.
  const kvr_int32u sta8 = Command(hsd, 8U, 0x1AAU, kShort);
  card->CardVersion = ((sta8 & STA_CMDREND) != 0U && (Rd(hsd, RESP1) & 0xFFFU) == 0x1AAU) ? 1U : 0U;
  if (card->CardVersion == 0U && (sta8 & STA_CTIMEOUT) == 0U) return Fail(hsd, 1U); /* bad echo */

  kvr_int32u ocr = 0U;
  for (kvr_int32u trial = 0U; (ocr & kOcrPowerUp) == 0U; trial++) {
    // CMD55 announces an application command and must precede each CMD41. Its address is 0, as the
    // card has none yet.
    if (trial >= kMaxVoltageTrials || !CommandR1(hsd, 55U, 0U)) return Fail(hsd, 2U);
    // High capacity is offered only to cards that answered CMD8. The response has no CRC, so only
    // a timeout counts as failure.
    const kvr_int32u sta = Command(hsd, 41U, kVoltageWindow | (card->CardVersion != 0U ? kHighCapacity : 0U), kShort);
    if ((sta & STA_CTIMEOUT) != 0U) return Fail(hsd, 2U);
    ocr = Rd(hsd, RESP1);
  }
  card->CardType = (ocr & kHighCapacity) != 0U ? 1U : 0U;

  if ((Command(hsd, 2U, 0U, kLong) & STA_CMDREND) == 0U) return Fail(hsd, 4U);
  for (kvr_int32u i = 0U; i < 4U; i++) hsd->CID[i] = Rd(hsd, RESP1 + 4U * i);
  // The status check is off because this answer carries the new card address in its upper half,
  // which the R1 error mask would misread.
  if (!CommandR1(hsd, 3U, 0U, false)) return Fail(hsd, 4U);
  card->RelCardAdd = Rd(hsd, RESP1) >> 16;
  // The CSD can be read only while the card is not selected, so this comes before CMD7.
  if ((Command(hsd, 9U, card->RelCardAdd << 16, kLong) & STA_CMDREND) == 0U) return Fail(hsd, 4U);
  for (kvr_int32u i = 0U; i < 4U; i++) hsd->CSD[i] = Rd(hsd, RESP1 + 4U * i);
  ReadCardSize(hsd);
  if (!CommandR1(hsd, 7U, card->RelCardAdd << 16) || !CommandR1(hsd, 16U, kBlock)) return Fail(hsd, 8U);

  // Full speed only after identification. The width is set on the host side alone;
  // HAL_SD_ConfigWideBusOperation is what tells the card.
  SetClock(hsd, hsd->Init.ClockDiv, hsd->Init.BusWide);
  hsd->State = HAL_SD_STATE_READY;
  return HAL_OK;
}

HAL_StatusTypeDef HAL_SD_ConfigWideBusOperation(SD_HandleTypeDef *hsd, uint32_t WideMode)
{
  const kvr_int32u arg = (WideMode == SDIO_BUS_WIDE_4B) ? 2U : 0U;
  if (WideMode != SDIO_BUS_WIDE_4B && WideMode != SDIO_BUS_WIDE_1B) return Fail(hsd, 16U);
  // The card changes width first and the host follows only on success, so after a refusal both
  // still use the old width.
  if (!CommandR1(hsd, 55U, hsd->SdCard.RelCardAdd << 16) || !CommandR1(hsd, 6U, arg)) return Fail(hsd, 16U);
  hsd->Init.BusWide = WideMode;
  SetClock(hsd, hsd->Init.ClockDiv, WideMode);
  return HAL_OK;
}

HAL_StatusTypeDef HAL_SD_ReadBlocks(SD_HandleTypeDef *hsd, uint8_t *pData, uint32_t BlockAdd,
                                    uint32_t NumberOfBlocks, uint32_t Timeout)
{
  if (pData == nullptr || !ValidRange(hsd, BlockAdd, NumberOfBlocks)) return Fail(hsd, 32U);
  const uint32_t start = HAL_GetTick();
  // Armed before the command, because the card may start sending data soon after it.
  StartData(hsd, NumberOfBlocks, true);
  if (!CommandR1(hsd, NumberOfBlocks > 1U ? 18U : 17U, CardAddress(hsd, BlockAdd))) {
    (void)EndData(hsd, 1U, 0U);
    return Fail(hsd, 32U);
  }
  uint32_t left = NumberOfBlocks * kBlock;
  const kvr_int32u errors = STA_DCRCFAIL | STA_DTIMEOUT | STA_RXOVERR | STA_STBITERR;
  for (;;) {
    const kvr_int32u sta = Rd(hsd, STA);
    if ((sta & errors) != 0U || TimedOut(start, Timeout)) break;
    /* Half a FIFO at a time while it fills, then what is left after the last block. */
    const bool drain = (sta & STA_DATAEND) != 0U;
    if (!drain && (sta & STA_RXFIFOHF) == 0U) continue;
    // While draining, fewer words than half a FIFO may be left, so each read first checks that one
    // is available.
    for (kvr_int32u i = 0U; i < FIFO_HALF_WORDS && left >= 4U && (!drain || (Rd(hsd, STA) & STA_RXDAVL) != 0U); i++) {
      const kvr_int32u w = Rd(hsd, FIFO);
      // Lowest byte first, stored byte by byte, so pData needs no alignment.
      for (kvr_int32u b = 0U; b < 4U; b++) *pData++ = static_cast<uint8_t>(w >> (8U * b));
      left -= 4U;
    }
    if (drain && (left == 0U || (Rd(hsd, STA) & STA_RXDAVL) == 0U)) break;
  }
  // EndData stands first so that it runs even when data is missing.
  const bool ok = EndData(hsd, NumberOfBlocks, errors) && left == 0U;
  return ok ? HAL_OK : Fail(hsd, 64U);
}

HAL_StatusTypeDef HAL_SD_WriteBlocks(SD_HandleTypeDef *hsd, uint8_t *pData, uint32_t BlockAdd,
                                     uint32_t NumberOfBlocks, uint32_t Timeout)
{
  if (pData == nullptr || !ValidRange(hsd, BlockAdd, NumberOfBlocks)) return Fail(hsd, 32U);
  const uint32_t start = HAL_GetTick();
  StartData(hsd, NumberOfBlocks, false);
  if (!CommandR1(hsd, NumberOfBlocks > 1U ? 25U : 24U, CardAddress(hsd, BlockAdd))) {
    (void)EndData(hsd, 1U, 0U);
    return Fail(hsd, 32U);
  }
  uint32_t left = NumberOfBlocks * kBlock;
  const kvr_int32u errors = STA_DCRCFAIL | STA_DTIMEOUT | STA_TXUNDERR;
  for (;;) {
    const kvr_int32u sta = Rd(hsd, STA);
    if ((sta & (errors | STA_DATAEND)) != 0U || TimedOut(start, Timeout)) break;
    // With everything queued the loop keeps polling until DATAEND, an error or the timeout.
    if (left == 0U || (sta & STA_TXFIFOHE) == 0U) continue;
    for (kvr_int32u i = 0U; i < FIFO_HALF_WORDS && left >= 4U; i++) {
      kvr_int32u w = 0U;
      for (kvr_int32u b = 0U; b < 4U; b++) w |= static_cast<kvr_int32u>(*pData++) << (8U * b);
      Wr(hsd, FIFO, w);
      left -= 4U;
    }
  }
  const bool ok = EndData(hsd, NumberOfBlocks, errors) && left == 0U;
  // After HAL_OK the card may still be programming; HAL_SD_GetCardState shows when it is back in
  // the transfer state.
  return ok ? HAL_OK : Fail(hsd, 64U);
}

HAL_SD_CardStateTypeDef HAL_SD_GetCardState(SD_HandleTypeDef *hsd)
{
  if (!CommandR1(hsd, 13U, hsd->SdCard.RelCardAdd << 16)) return HAL_SD_CARD_ERROR;
  // The state is a four-bit field of the card status: 0x900 gives 4, the transfer state.
  return (Rd(hsd, RESP1) >> 9) & 0xFU;
}

HAL_StatusTypeDef HAL_SD_GetCardInfo(SD_HandleTypeDef *hsd, HAL_SD_CardInfoTypeDef *pCardInfo)
{
  *pCardInfo = hsd->SdCard;
  return HAL_OK;
}
