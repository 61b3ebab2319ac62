// Register model of an LM3S UART (PL011 layout): DR with its error bits, RSR/ECR, FR, the
// divisors, LCRH and CTL, with 16-deep FIFOs (1 deep while LCRH.FEN is clear). Characters on
// the receive line wait in `rx`; what leaves the transmitter goes to `tx` and `sink`.
//
// Untimed (host builds): a character moves between line and FIFO as soon as there is room
// and the UART is enabled. Timed (the emulator): each character takes its frame time at the
// programmed bit rate, computed from the divisors and the system clock; a character that
// arrives with the receive FIFO full is lost and flags an overrun, as on the chip, and one
// that arrives while the receiver is off is lost.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "device.h"
#include "kvr_types.h"

namespace host::ti {

class UartModel : public Device {
 public:
  kvr_int32u Read(kvr_addr offset) override;
  void Write(kvr_addr offset, kvr_int32u value) override;
  void Tick(std::uint64_t cycles) override;

  std::deque<kvr_int8u> rx;              // characters on the receive line, not yet arrived
  std::vector<kvr_int8u> tx;             // everything transmitted
  std::function<void()> poll;            // untimed: called before each receive check (fills rx)
  std::function<void(kvr_int8u)> sink;   // called for each transmitted character
  std::function<kvr_int32u()> clock_hz;  // the UART clock (the system clock)
  // Emulator probes: a character taken from DR / written to DR, with its value.
  std::function<void(kvr_int8u)> on_read, on_write;
  bool stuck = false;       // the transmitter never takes a character (TXFF and BUSY stay set)
  bool timed = false;
  bool configured = false;  // enabled with transmitter and receiver
  kvr_int32u baud = 0U;     // bit rate from the divisors at the last LCRH write
  int lost_writes = 0;      // characters written while disabled or with the FIFO full
  int overruns = 0;

  // Cycles one character takes on the line at the programmed rate and frame format.
  std::uint64_t FrameCycles() const;
  // Timed: the characters the transmit FIFO holds leave at once, for a run that ends while
  // the chip would go on shifting them out.
  void FinishTransmission();

 private:
  std::size_t Depth() const;
  bool RxOn() const;
  bool TxOn() const;
  void Fill();
  void Transmit(kvr_int8u c);

  std::deque<kvr_int32u> rx_fifo_;  // data with its error bits
  std::deque<kvr_int8u> tx_fifo_;   // timed only
  kvr_int32u ibrd_ = 0U, fbrd_ = 0U, lcrh_ = 0U, ctl_ = 0x300U, rsr_ = 0U;
  kvr_int32u div64_ = 0U;           // latched divisor in 64ths
  std::uint64_t rx_wait_ = 0U, tx_wait_ = 0U;  // cycles into the character on the line
  bool overrun_pending_ = false;
};

}  // namespace host::ti
