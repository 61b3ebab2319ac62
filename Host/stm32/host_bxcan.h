// Simulated bxCAN controllers behind the HAL CAN calls: 28 filter banks shared as on the
// chip (CAN1 owns the banks below the slave start bank, CAN2 the rest), receive FIFO 0 of
// three frames, three transmit mailboxes, and a bus on which another node acknowledges or
// does not. Without acknowledgement a frame stays pending while automatic retransmission
// is on; with it off the single attempt fails and the mailbox empties.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "can_udp.h"
#include "kvr_types.h"
#include "stm32_hal_can.h"

namespace host::stm32 {

// A frame on the bus, in the same form as on the runners' UDP channel.
using CanFrame = host::CanUdpFrame;

struct BxCanSim {
  CAN_InitTypeDef init{};
  int init_calls = 0;
  bool started = false;
  std::vector<CAN_FilterTypeDef> filter_calls;
  std::deque<CanFrame> fifo0;            // oldest first, at most 3
  int fifo0_overruns = 0;
  struct Mailbox {
    bool pending = false;
    CanFrame frame;
  };
  std::array<Mailbox, 3> mailbox{};
  std::vector<CanFrame> sent;            // frames acknowledged on the bus
  std::vector<CanFrame> failed;          // single attempts without acknowledgement
  bool ack = true;                       // another node acknowledges
  // The outside bus of a board runner: `bus_in` gives the next frame from outside (polled
  // when the driver looks at FIFO 0), `bus_out` takes every acknowledged frame.
  std::function<bool(CanFrame *)> bus_in;
  std::function<void(const CanFrame &)> bus_out;

  // A frame on the bus: through this controller's filter banks into FIFO 0 (when started).
  void BusFrame(const CanFrame &frame);
  // Straight into FIFO 0, as if some other filter bank had matched.
  void PushFifo0(const CanFrame &frame);
  // An acknowledging node joins: pending frames go out.
  void AckArrives();
};

BxCanSim &BxCan(kvr_addr base);
// Joins the controller at `base` to a UDP CAN channel: frames from outside pass its filters,
// its acknowledged frames go out. The link must outlive the controller's use.
void ConnectBxCan(kvr_addr base, CanUdpLink *link);
// Forgets every controller and clears the filter banks.
void ResetBxCans();

}  // namespace host::stm32
