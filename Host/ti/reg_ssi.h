// Register model of an LM3S SSI (PL022 layout) as SPI master: CR0, CR1, DR, SR, CPSR with
// 8-deep FIFOs. While enabled, each word written is exchanged at once with the device on the
// bus (or read back in loop-back mode); the transmit FIFO holds words only while the SSI is
// off or the receive FIFO is full, as the chip stalls there.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "device.h"
#include "kvr_types.h"

namespace host {
class SdCardModel;

namespace ti {

class SsiModel : public Device {
 public:
  kvr_int32u Read(kvr_addr offset) override;
  void Write(kvr_addr offset, kvr_int32u value) override;

  SdCardModel *card = nullptr;            // the device on the bus; nullptr: MISO floats high
  std::function<kvr_int32u()> clock_hz;   // the SSI clock (the system clock)
  std::function<bool()> data_out_driven;  // false: the TX pin is a GPIO, the card sees it high
  std::uint64_t exchanges = 0U;
  kvr_int32u bit_rate = 0U;               // at the last enable

  bool Enabled() const;

 private:
  void Drain();

  std::deque<kvr_int32u> tx_fifo_, rx_fifo_;
  kvr_int32u cr0_ = 0U, cr1_ = 0U, cpsr_ = 0U;
};

}  // namespace ti
}  // namespace host
