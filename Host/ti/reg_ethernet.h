// Register model of the LM3S Ethernet controller with its integrated PHY: the receive FIFO
// (frames queued as the controller stores them: length word, frame, FCS), the one-frame
// transmit FIFO, interrupt status and acknowledge, the MII management interface with the
// PHY's registers, and the address, threshold and divider registers. The wire is attached
// through `source` and `sink`; it is polled when the code reads the interrupt status or the
// frame count, and on every tick.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "device.h"
#include "kvr_types.h"

namespace host::ti {

class EthernetModel : public Device {
 public:
  using Frame = std::vector<std::uint8_t>;

  EthernetModel();

  kvr_int32u Read(kvr_addr offset) override;
  void Write(kvr_addr offset, kvr_int32u value) override;
  void Tick(std::uint64_t cycles) override;
  // Lets the attached wire deliver what has arrived (calls `source`).
  void Poll();

  // A frame from the wire (without FCS); dropped unless the receiver is enabled or when the
  // FIFO is full.
  void Receive(const Frame &frame);

  // Frames that arrive from the wire, fetched on every tick: return false when none waits.
  std::function<bool(Frame *)> source;
  // Every frame the controller sends (without FCS, padded when PADEN is set).
  std::function<void(const Frame &)> sink;

  bool link_up = true;  // the PHY reports a link in MR1
  int dropped = 0;      // frames lost: receiver off, FIFO full, or a transmit error
  kvr_int32u phy[32] = {};
  kvr_int32u ia0 = 0U, ia1 = 0U;

 private:
  void QueueWords(const Frame &frame);
  void Transmit();

  kvr_int32u ris_ = 0U, im_ = 0x7FU, rctl_ = 0x08U, tctl_ = 0U, thr_ = 0x3FU, mctl_ = 0U, mdv_ = 0x80U;
  kvr_int32u mtxd_ = 0U, mrxd_ = 0U;
  std::deque<std::vector<kvr_int32u>> rx_;  // frames as FIFO words
  std::size_t rx_read_ = 0U;                // words of the head frame already read
  std::vector<kvr_int32u> tx_;              // words written since the last send
};

}  // namespace host::ti
