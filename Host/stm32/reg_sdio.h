// A register model of the STM32 F2/F4 SDIO card host with an SD card in SD mode behind it.
// The card is the SPI-mode card model: the SDIO model speaks SD mode on the register side
// (CMD0/8/55/41/2/3/9/7/16/13/6/17/18/12/24/25 with R1/R2/R3/R6/R7 responses, R3 reported
// with CCRCFAIL as the hardware does) and carries each command to the card as its SPI-mode
// frame, so both share one card image and its file. Data pass a 32-word FIFO: reads fill it
// as the host empties it, writes drain it as blocks complete; DATAEND once DLEN bytes passed.
// Given its kernel clock, it checks the card clock of every command against the SD limits.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "device.h"
#include "kvr_lib_types.h"
#include "sd_card_model.h"
#include "stm32_sdio_regs.h"

namespace host::stm32 {

class SdioModel : public host::Device {
 public:
  explicit SdioModel(host::SdCardModel *card) : card_(card) {}
  kvr_int32u Read(kvr_addr offset) override;
  void Write(kvr_addr offset, kvr_int32u value) override;

  // ---- test side ----
  std::vector<std::string> faults;    // misuse the chip would not survive
  std::vector<kvr_int32u> commands;   // command indexes in order (ACMDs + 0x80)
  kvr_int32u bus_width_bits = 1U;     // what the card was switched to by ACMD6
  // SDIOCLK (F2, F4: the PLL's 48 MHz domain); when set, a command on a card clock above
  // 400 kHz during identification (before the card has its address) or above 25 MHz after
  // it, or with SDIOCLK above 48 MHz, is a fault.
  std::function<kvr_int32u()> kernel_hz;
  kvr_int32u card_clock_hz = 0U;  // SDIO_CK of the last command (with kernel_hz)

 private:
  void Command(kvr_int32u cmd);
  void CheckClock();
  kvr_int8u SpiCommand(kvr_int8u index, kvr_int32u arg);
  bool SpiReadBlock(std::vector<kvr_int8u> *out, std::size_t len);
  void ReadData(kvr_int8u index, kvr_int32u arg);
  void StoreWrittenBlocks(bool flush);
  kvr_int32u CardStatus(kvr_int32u extra = 0U) const;
  void Respond(kvr_int32u index, kvr_int32u r1);

  host::SdCardModel *card_;
  kvr_int32u power_ = 0U, clkcr_ = 0U, arg_ = 0U, cmd_ = 0U, respcmd_ = 0U, resp_[4] = {};
  kvr_int32u dtimer_ = 0U, dlen_ = 0U, dctrl_ = 0U, sta_ = 0U, mask_ = 0U;
  bool app_ = false;
  bool selected_ = false;
  kvr_int32u rca_ = 0U;
  kvr_int32u state_ = 0U;  // card state: 0 idle, 1 ready, 2 ident, 3 standby, 4 transfer
  // Data path.
  std::deque<kvr_int8u> pending_;   // read data not yet in the FIFO
  std::deque<kvr_int32u> fifo_;
  bool reading_ = false, writing_ = false, multi_write_ = false;
  kvr_int32u write_address_ = 0U;
  std::vector<kvr_int8u> written_;  // write data taken from the FIFO
  kvr_int32u passed_ = 0U;          // bytes of the transfer through the FIFO
  kvr_int32u tx_burst_ = 0U;        // FIFO words in use as the host sees it since the last status read
};

}  // namespace host::stm32
