// Register model of the STM32 SDIO with an SD card in SD mode; see reg_sdio.h.
#include "reg_sdio.h"

#include <algorithm>

namespace host::stm32 {
namespace {
namespace s = ::stm32::sdio;

constexpr kvr_int32u kBlock = 512U;
constexpr kvr_int32u kRca = 0xB368U;
// These are the state codes of the card status register, so CardStatus() can shift them into
// place. Their order is also used: a state below kStateStandby means the card is still being
// identified.
constexpr kvr_int32u kStateIdle = 0U, kStateReady = 1U, kStateIdent = 2U, kStateStandby = 3U, kStateTransfer = 4U;
constexpr kvr_int32u kAppCmd = 1U << 5, kReadyForData = 1U << 8;
// SD physical layer limits: identification clock, default-speed clock; SDIOCLK's maximum.
constexpr kvr_int32u kIdentifyMaxHz = 400000U, kTransferMaxHz = 25000000U, kKernelMaxHz = 48000000U;

// CRC7 of a command frame's first five bytes, with the end bit.
kvr_int8u FrameCrc(const kvr_int8u *f)
{
  kvr_int8u crc = 0U;
  for (int i = 0; i < 5; ++i) {
    for (int b = 7; b >= 0; --b) {
      // Bits go in from the most significant one and are compared with the bit leaving the 7-bit
      // register; 0x09 is the polynomial x^7 + x^3 + 1 without its top term.
      const bool bit = (((f[i] >> b) & 1U) != 0U) != ((crc & 0x40U) != 0U);
      crc = static_cast<kvr_int8u>((crc << 1) & 0x7FU);
      if (bit) crc ^= 0x09U;
    }
  }
  // The CRC fills the upper seven bits above the end bit. For CMD0 with argument 0 the CRC is 0x4A
  // and the byte is 0x95.
  return static_cast<kvr_int8u>((crc << 1) | 1U);
}

// The card status bits of an SPI-mode R1's error bits.
kvr_int32u StatusErrors(kvr_int8u r1)
{
  // The idle bit 0x01 and the erase bits map to nothing, so R1 = 0x01 gives no error. 0xFF,
  // meaning no answer, sets all four.
  kvr_int32u e = 0U;
  if ((r1 & 0x04U) != 0U) e |= 1U << 22;  // illegal command
  if ((r1 & 0x08U) != 0U) e |= 1U << 23;  // command CRC error
  if ((r1 & 0x20U) != 0U) e |= 1U << 30;  // address error
  if ((r1 & 0x40U) != 0U) e |= 1U << 31;  // out of range
  return e;
}

}  // namespace

// Sends one command to the SPI-mode card behind the model and returns its R1, or 0xFF when 16
// bytes bring no answer. The card stays selected, so the caller can clock out the bytes that
// follow R1. card_ must not be null; Command() checks that first.
kvr_int8u SdioModel::SpiCommand(kvr_int8u index, kvr_int32u arg)
{
  card_->Select(true);
  card_->Exchange(0xFFU);
  // 0x40 is the transmission bit of the frame, so CMD17 starts with 0x51. The argument follows
  // with its high byte first.
  kvr_int8u f[6] = {static_cast<kvr_int8u>(0x40U | index), static_cast<kvr_int8u>(arg >> 24),
                    static_cast<kvr_int8u>(arg >> 16), static_cast<kvr_int8u>(arg >> 8), static_cast<kvr_int8u>(arg), 0U};
  f[5] = FrameCrc(f);
  for (kvr_int8u b : f) card_->Exchange(b);
  for (int i = 0; i < 16; ++i) {
    const kvr_int8u r = card_->Exchange(0xFFU);
    if (r != 0xFFU) return r;
  }
  return 0xFFU;
}

// Waits up to 64 bytes for the start token 0xFE, then appends len bytes to out. It returns false
// if no token comes or an error token arrives, with nothing appended.
bool SdioModel::SpiReadBlock(std::vector<kvr_int8u> *out, std::size_t len)
{
  for (int i = 0; i < 64; ++i) {
    const kvr_int8u t = card_->Exchange(0xFFU);
    if (t == 0xFEU) {
      for (std::size_t n = 0; n < len; ++n) out->push_back(card_->Exchange(0xFFU));
      card_->Exchange(0xFFU);  // CRC
      card_->Exchange(0xFFU);
      return true;
    }
    if (t != 0xFFU) return false;  // data error token
  }
  return false;
}

// The state goes to bits 12:9. In the transfer state the result is 0x800 | 0x100 = 0x900, plus the
// bits in extra.
kvr_int32u SdioModel::CardStatus(kvr_int32u extra) const
{
  return (state_ << 9) | (state_ == kStateTransfer ? kReadyForData : 0U) | extra;
}

void SdioModel::Respond(kvr_int32u index, kvr_int32u r1)
{
  respcmd_ = index;
  resp_[0] = r1;
  sta_ |= s::STA_CMDREND;
}

// Fetches the whole transfer from the card at once and parks it in pending_; reads of STA then
// feed it to the FIFO bit by bit.
void SdioModel::ReadData(kvr_int8u index, kvr_int32u arg)
{
  // CMD18 has no block count of its own, so DLEN gives it and must be written before the command:
  // 2048 means 4 blocks.
  const kvr_int32u blocks = (index == 18U) ? dlen_ / kBlock : 1U;
  const kvr_int8u r1 = SpiCommand(index, arg);
  Respond(index, CardStatus(StatusErrors(r1)));
  if (r1 != 0U) return;
  std::vector<kvr_int8u> data;
  for (kvr_int32u n = 0U; n < blocks; ++n) {
    if (!SpiReadBlock(&data, kBlock)) break;
  }
  // The SPI card is stopped right away, which is why the host's own CMD12 later needs only an
  // answer.
  if (index == 18U) (void)SpiCommand(12U, 0U);
  // A short transfer ends in a data timeout, and the blocks that did arrive are dropped.
  if (data.size() < std::size_t{blocks} * kBlock) {
    sta_ |= s::STA_DTIMEOUT;  // the card sent no data for a block
    return;
  }
  pending_.assign(data.begin(), data.end());
  reading_ = true;
  passed_ = 0U;
}

// Passes each complete 512-byte block in written_ on to the card and leaves a remainder waiting
// for more FIFO writes. flush marks the end of the transfer and ends a multi-block write with the
// stop token.
void SdioModel::StoreWrittenBlocks(bool flush)
{
  while (written_.size() >= kBlock) {
    card_->Exchange(0xFFU);
    // The start token is 0xFC for a block of a multi-block write and 0xFE for a single one. Two
    // filler bytes stand in the CRC's place after the data.
    card_->Exchange(multi_write_ ? 0xFCU : 0xFEU);
    for (kvr_int32u n = 0U; n < kBlock; ++n) card_->Exchange(written_[n]);
    card_->Exchange(0xFFU);
    card_->Exchange(0xFFU);
    written_.erase(written_.begin(), written_.begin() + kBlock);
    kvr_int8u resp = 0xFFU;
    for (int i = 0; i < 16 && resp == 0xFFU; ++i) resp = card_->Exchange(0xFFU);
    // Only the low five bits of the data response carry meaning; 0xE5, for example, masks to 0x05,
    // accepted.
    if ((resp & 0x1FU) != 0x05U) sta_ |= s::STA_DCRCFAIL;  // the card refused the block
    // The card sends something other than 0xFF while busy. The bound keeps a card that stays busy
    // from hanging the model.
    for (int i = 0; i < 64 && card_->Exchange(0xFFU) != 0xFFU; ++i) {
    }
  }
  if (flush && multi_write_) {
    card_->Exchange(0xFDU);  // stop token, then busy
    card_->Exchange(0xFFU);
    for (int i = 0; i < 64 && card_->Exchange(0xFFU) != 0xFFU; ++i) {
    }
  }
}

// Works out the card clock and records a fault when it or SDIOCLK is too fast; the command goes
// ahead all the same. Without a kernel_hz callback nothing is checked.
void SdioModel::CheckClock()
{
  if (!kernel_hz) return;
  const kvr_int32u kernel = kernel_hz();
  // The divider is CLKDIV + 2: from 48 MHz, 118 gives 400 kHz and 0 gives 24 MHz. BYPASS passes
  // the full 48 MHz, which is above both card limits.
  card_clock_hz = (clkcr_ & s::CLKCR_BYPASS) != 0U ? kernel : kernel / ((clkcr_ & s::CLKCR_CLKDIV) + 2U);
  // CMD3 is itself still held to the identification limit on first use, since the state moves to
  // standby only after this check.
  const bool identifying = state_ < kStateStandby;
  const kvr_int32u limit = identifying ? kIdentifyMaxHz : kTransferMaxHz;
  std::string fault;
  if (card_clock_hz > limit) {
    fault = std::string(identifying ? "card identified" : "card driven") + " at " + std::to_string(card_clock_hz) +
            " Hz, above " + (identifying ? "400 kHz" : "25 MHz");
  } else if (kernel > kKernelMaxHz) {
    fault = "SDIOCLK at " + std::to_string(kernel) + " Hz, above 48 MHz";
  }
  // Once per kind of fault: a set-up that is wrong stays wrong for every command.
  if (!fault.empty() && std::find(faults.begin(), faults.end(), fault) == faults.end()) faults.push_back(fault);
}

// Runs one command against the card's SD-mode state and translates it to SPI commands where card
// data are needed. Every path ends by setting a status flag, on which the host's wait relies.
void SdioModel::Command(kvr_int32u cmd)
{
  const kvr_int8u index = static_cast<kvr_int8u>(cmd & s::CMD_CMDINDEX);
  const kvr_int32u wait = cmd & s::CMD_WAITRESP;
  const bool app = app_;
  // The CMD55 prefix holds for one command only, so it is dropped before any early return.
  app_ = false;
  // Application commands are logged with bit 7 set: ACMD41 appears as 0xA9, CMD41 as 0x29.
  commands.push_back(app ? (0x80U | index) : index);
  // PWRCTRL is a field of two bits, so the whole pattern is compared.
  if ((power_ & s::POWER_PWRCTRL_ON) != s::POWER_PWRCTRL_ON || (clkcr_ & s::CLKCR_CLKEN) == 0U) {
    faults.push_back("command sent without power or clock");
    sta_ |= s::STA_CTIMEOUT;
    return;
  }
  CheckClock();
  if (wait == 0U) {
    sta_ |= s::STA_CMDSENT;
    if (card_ != nullptr && index == 0U) {
      (void)SpiCommand(0U, 0U);
      // CMD0 sends the card back to idle and unselected, so the host has to identify and select it
      // again.
      state_ = kStateIdle;
      selected_ = false;
    }
    return;
  }
  if (card_ == nullptr) {
    sta_ |= s::STA_CTIMEOUT;
    return;
  }
  const bool long_resp = (wait == s::CMD_WAITRESP_LONG);
  const bool data_cmd = index == 17U || index == 18U || index == 24U || index == 25U || index == 16U || index == 12U;
  // These commands carry no card address, so only a card selected by CMD7 takes them.
  if (data_cmd && (!selected_ || state_ < kStateStandby)) {
    sta_ |= s::STA_CTIMEOUT;  // not selected: the card keeps quiet
    return;
  }
  std::vector<kvr_int8u> reg;
  // The same bit 7 keeps the two command sets apart. An application command without a case here
  // ends in the default timeout and is not run as the plain command of that number.
  switch (app ? (0x80U | index) : index) {
    case 8: {
      const kvr_int8u r1 = SpiCommand(8U, arg_);
      if (r1 != 0x01U) {  // version 1 cards do not answer
        sta_ |= s::STA_CTIMEOUT;
        return;
      }
      kvr_int32u echo = 0U;
      // The four bytes after R1 are the rest of R7, high byte first; the SD response register
      // shows them as one word.
      for (int i = 0; i < 4; ++i) echo = (echo << 8) | card_->Exchange(0xFFU);
      Respond(8U, echo);
      return;
    }
    case 55:
      app_ = true;
      Respond(55U, CardStatus(kAppCmd));
      return;
    case 0x80 | 41: {
      // The SPI card gets its own CMD55 here, as the host's was answered without reaching it. The
      // comma operator keeps only the R1 of CMD41. Of the argument only bit 30, high-capacity
      // support, is passed on.
      const kvr_int8u r1 = (SpiCommand(55U, 0U), SpiCommand(41U, arg_ & 0x40000000U));
      // While the card is still starting up, the host sees a voltage window with the power-up bit
      // 31 clear and has to repeat ACMD41. Once R1 is 0, the real OCR is read with CMD58.
      kvr_int32u ocr = 0x00FF8000U;
      if (r1 == 0U) {
        (void)SpiCommand(58U, 0U);
        ocr = 0U;
        for (int i = 0; i < 4; ++i) ocr = (ocr << 8) | card_->Exchange(0xFFU);
        state_ = kStateReady;
      }
      respcmd_ = 0x3FU;  // R3 carries no command index and no CRC
      resp_[0] = ocr;
      // The peripheral checks a CRC that R3 does not have, so a good answer shows as CCRCFAIL. A
      // driver must take that flag as success here.
      sta_ |= s::STA_CCRCFAIL;
      return;
    }
    case 0x80 | 6:
      // Only width codes 0 (1 bit) and 2 (4 bits) are accepted, and only in the transfer state.
      // Otherwise the answer carries the illegal command bit and the width stays unchanged.
      if (state_ != kStateTransfer || (arg_ & 3U) == 1U || (arg_ & 3U) == 3U) {
        Respond(6U, CardStatus(1U << 22));
        return;
      }
      bus_width_bits = (arg_ & 3U) == 2U ? 4U : 1U;
      Respond(6U, CardStatus(kAppCmd));
      return;
    case 2:
    case 9:
      // CMD2 needs the ready state that ACMD41 reaches, and CMD9 needs standby, so the card must
      // not be selected when its CSD is read.
      if ((index == 2U && state_ != kStateReady) || (index == 9U && state_ != kStateStandby)) {
        sta_ |= s::STA_CTIMEOUT;
        return;
      }
      // In SPI mode the CID is read with CMD10 and not CMD2, and both registers arrive as a
      // 16-byte data block.
      if (SpiCommand(index == 2U ? 10U : 9U, 0U) != 0U || !SpiReadBlock(&reg, 16U)) {
        sta_ |= s::STA_CTIMEOUT;
        return;
      }
      if (!long_resp) faults.push_back("CID/CSD asked with a short response");
      for (int w = 0; w < 4; ++w) {
        // RESP1 takes the first four bytes, high byte first, so the 128-bit register reads from
        // its top down.
        resp_[w] = (kvr_int32u{reg[4 * w]} << 24) | (kvr_int32u{reg[4 * w + 1]} << 16) |
                   (kvr_int32u{reg[4 * w + 2]} << 8) | reg[4 * w + 3];
      }
      resp_[3] |= 1U;  // end bit in place of the CRC field the hardware strips
      respcmd_ = 0x3FU;
      sta_ |= s::STA_CMDREND;
      if (index == 2U) state_ = kStateIdent;
      return;
    case 3:
      if (state_ != kStateIdent && state_ != kStateStandby) {
        sta_ |= s::STA_CTIMEOUT;
        return;
      }
      rca_ = kRca;
      state_ = kStateStandby;
      // The state is set first, so the answer already shows standby: 0xB3680600.
      Respond(3U, (rca_ << 16) | (state_ << 9));
      return;
    case 7:
      // Argument 0 never selects, even while rca_ is still 0, so CMD7 with 0 is the way to
      // deselect. A deselected card does not answer, hence the timeout flag below.
      selected_ = (arg_ >> 16) == rca_ && rca_ != 0U;
      if (!selected_) {
        if (state_ == kStateTransfer) state_ = kStateStandby;
        sta_ |= s::STA_CTIMEOUT;
        return;
      }
      // Answers before the state changes, so from standby the response shows 0x600; a CMD13
      // afterwards shows 0x900.
      Respond(7U, CardStatus());
      state_ = kStateTransfer;
      return;
    case 13:
      if ((arg_ >> 16) != rca_) {
        sta_ |= s::STA_CTIMEOUT;
        return;
      }
      Respond(13U, CardStatus());
      return;
    case 16:
      Respond(16U, CardStatus(StatusErrors(SpiCommand(16U, arg_))));
      return;
    case 12:
      // Nothing goes to the card: ReadData() or StoreWrittenBlocks() sends the stop itself.
      Respond(12U, CardStatus());
      return;
    case 17:
    case 18:
      if ((dctrl_ & s::DCTRL_DTDIR) == 0U) faults.push_back("read command with the data path set for writing");
      ReadData(index, arg_);
      return;
    case 24:
    case 25: {
      if ((dctrl_ & s::DCTRL_DTDIR) != 0U) faults.push_back("write command with the data path set for reading");
      const kvr_int8u r1 = SpiCommand(index, arg_);
      Respond(index, CardStatus(StatusErrors(r1)));
      if (r1 != 0U) return;
      // Only arms the transfer; the data come later through FIFO writes. Leftovers of an earlier
      // write are dropped so that blocks start aligned.
      writing_ = true;
      multi_write_ = (index == 25U);
      written_.clear();
      passed_ = 0U;
      return;
    }
    default:
      sta_ |= s::STA_CTIMEOUT;  // commands this card does not know: no response
      return;
  }
}

// Reads of the FIFO and of STA change the model's state; the other registers just return their
// value. All addresses of the FIFO window pop the same queue.
kvr_int32u SdioModel::Read(kvr_addr offset)
{
  if (offset >= s::FIFO && offset < s::FIFO + 4U * s::FIFO_WORDS) {
    if (fifo_.empty()) {
      faults.push_back("FIFO read while empty");
      return 0U;
    }
    const kvr_int32u w = fifo_.front();
    fifo_.pop_front();
    return w;
  }
  switch (offset) {
    case s::POWER: return power_;
    case s::CLKCR: return clkcr_;
    case s::ARG: return arg_;
    case s::CMD: return cmd_;
    case s::RESPCMD: return respcmd_;
    case s::RESP1: return resp_[0];
    case s::RESP2: return resp_[1];
    case s::RESP3: return resp_[2];
    case s::RESP4: return resp_[3];
    case s::DTIMER: return dtimer_;
    case s::DLEN: return dlen_;
    case s::DCTRL: return dctrl_;
    // Bytes still to pass through the data path: with DLEN = 512 and 32 words moved it reads 384.
    case s::DCOUNT: return dlen_ - passed_;
    case s::MASK: return mask_;
    case s::FIFOCNT: return static_cast<kvr_int32u>(fifo_.size());
    case s::STA: {
      const bool armed = (dctrl_ & s::DCTRL_DTEN) != 0U;
      // Reading STA is what moves a read transfer forward, and only with DTEN set. A host that
      // never looks at STA gets no data.
      if (reading_ && armed) {
        // The card's data reach the FIFO half a FIFO per status look at most, so a host that
        // reads more than a flag promises finds it empty.
        for (kvr_int32u n = 0U; n < s::FIFO_HALF_WORDS && !pending_.empty() && fifo_.size() < s::FIFO_WORDS &&
                                passed_ < dlen_;
             ++n) {
          kvr_int32u w = 0U;
          for (unsigned b = 0U; b < 4U && !pending_.empty(); ++b) {
            // The first card byte goes to the lowest byte of the word: 11 22 33 44 becomes
            // 0x44332211.
            w |= kvr_int32u{pending_.front()} << (8U * b);
            pending_.pop_front();
          }
          fifo_.push_back(w);
          passed_ += 4U;
        }
        if (passed_ >= dlen_ || pending_.empty()) {  // the data counter has run out
          // Raised as the last word enters the FIFO, not as the host takes it out, so the host
          // must still empty the FIFO after DATAEND.
          sta_ |= s::STA_DATAEND | s::STA_DBCKEND;
          reading_ = false;
        }
      }
      // The FIFO and activity flags are worked out on a copy at each read. Only sta_ is sticky,
      // and ICR clears that.
      kvr_int32u sta = sta_;
      if (!fifo_.empty()) sta |= s::STA_RXDAVL;
      if (fifo_.size() >= s::FIFO_HALF_WORDS) sta |= s::STA_RXFIFOHF;
      if (fifo_.empty()) sta |= s::STA_RXFIFOE | s::STA_TXFIFOE;
      if (writing_ && armed) sta |= s::STA_TXFIFOHE | s::STA_TXACT;
      tx_burst_ = s::FIFO_WORDS - s::FIFO_HALF_WORDS;  // the host may write what half-empty promises
      if (reading_ && armed) sta |= s::STA_RXACT;
      return sta;
    }
    default: return 0U;
  }
}

void SdioModel::Write(kvr_addr offset, kvr_int32u value)
{
  if (offset >= s::FIFO && offset < s::FIFO + 4U * s::FIFO_WORDS) {
    if (!writing_ || (dctrl_ & s::DCTRL_DTEN) == 0U) {
      faults.push_back("FIFO written with no write transfer running");
      return;
    }
    // Counts words since the last look at STA, which sets the count so that FIFO_HALF_WORDS more
    // fit. Each word beyond that records a fault but is still stored.
    if (++tx_burst_ > s::FIFO_WORDS) faults.push_back("more words written than the FIFO holds");
    // Low byte first, matching the order in which STA packs words for reading.
    for (unsigned b = 0U; b < 4U; ++b) written_.push_back(static_cast<kvr_int8u>(value >> (8U * b)));
    passed_ += 4U;
    const bool done = passed_ >= dlen_;
    // Runs before DATAEND is set, so a block the card refuses shows DCRCFAIL by the time the host
    // sees the end.
    StoreWrittenBlocks(done);
    if (done) {
      writing_ = false;
      sta_ |= s::STA_DATAEND | s::STA_DBCKEND;
    }
    return;
  }
  switch (offset) {
    case s::POWER: power_ = value & 3U; return;
    case s::CLKCR:
      if ((value & s::CLKCR_HWFC_EN) != 0U || (value & s::CLKCR_NEGEDGE) != 0U) {
        faults.push_back("hardware flow control or falling edge selected (errata)");
      }
      clkcr_ = value;
      return;
    case s::ARG: arg_ = value; return;
    case s::CMD:
      cmd_ = value;
      // The command runs within this write, so ARG, and for reads DLEN and the direction in DCTRL,
      // must be set beforehand. Without CPSMEN the value is only stored.
      if ((value & s::CMD_CPSMEN) != 0U) Command(value);
      return;
    case s::DTIMER: dtimer_ = value; return;
    case s::DLEN: dlen_ = value & 0x01FFFFFFU; return;
    case s::DCTRL:
      dctrl_ = value;
      // Clearing DTEN aborts the transfer and empties the FIFO, including words not yet read.
      // Flags in sta_ stay until ICR clears them.
      if ((value & s::DCTRL_DTEN) == 0U) {
        reading_ = false;
        writing_ = false;
        pending_.clear();
        fifo_.clear();
      }
      return;
    // Write 1 to clear, limited to the static flags.
    case s::ICR: sta_ &= ~(value & s::STA_STATIC); return;
    case s::MASK: mask_ = value; return;
    default: return;
  }
}

}  // namespace host::stm32
