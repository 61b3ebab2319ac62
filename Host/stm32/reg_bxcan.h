// A register-level model of the STM32 bxCAN controllers, for running the chip's HAL CAN
// code on the host and as the emulator's device (registers from stm32_bxcan_regs.h): mode
// requests (initialisation, sleep; leaving initialisation needs an idle bus), three transmit
// mailboxes with the next-free code, receive FIFOs of three frames with overrun, and the
// filter banks, which live in CAN1 and serve CAN2 from bank CAN2SB on. A frame from the bus
// passes the filter banks of its controller by the manual's priority rules. On the bus
// another node acknowledges or does not: without acknowledgement a frame stays pending while
// automatic retransmission is on; with it off (NART) the single attempt fails and the
// mailbox empties.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "can_udp.h"
#include "device.h"
#include "kvr_lib_types.h"
#include "stm32_bxcan_regs.h"

namespace host::stm32 {

// A frame on the bus, in the same form as on the runners' UDP channel.
using CanFrame = host::CanUdpFrame;
// One frame as the mailbox registers hold it: identifier word, DLC word, low and high data.
using CanWords = std::array<kvr_int32u, 4>;

CanWords WordsOf(const CanFrame &frame);  // RIR (no TXRQ), RDTR (DLC only), RDLR, RDHR
CanFrame FrameOf(const CanWords &words);

struct BxCanRegs : host::Device {
  kvr_int32u Read(kvr_addr offset) override;
  void Write(kvr_addr offset, kvr_int32u value) override;

  kvr_addr base = 0U;
  // The controller whose filter registers this one uses (CAN1's model); nullptr: the one
  // installed at CAN1_BASE.
  const BxCanRegs *filters = nullptr;
  kvr_int32u filter_banks = ::stm32::CAN_FILTER_BANKS_SINGLE;  // 28: CAN1 and CAN2 share them
  kvr_int32u mcr = ::stm32::CAN_MCR_RESET_VALUE;  // sleep requested
  kvr_int32u msr = ::stm32::CAN_MSR_RESET_VALUE;  // asleep
  kvr_int32u btr = ::stm32::CAN_BTR_RESET_VALUE;
  kvr_int32u tsr_flags = 0U;     // RQCP, TXOK, TERR per mailbox
  bool bus_idle = true;          // 11 recessive bits seen: initialisation can be left
  bool ack = true;               // another node acknowledges
  std::array<bool, 3> pending{};
  std::array<CanWords, 3> mailbox{};  // the words stay after the frame has left
  std::vector<CanFrame> sent;    // frames acknowledged on the bus, in order
  std::vector<CanFrame> failed;  // single attempts without acknowledgement
  std::array<std::deque<CanWords>, 2> fifo;  // oldest first, at most three each
  std::array<kvr_int32u, 2> rfr_flags{};     // FOVR per FIFO
  int fifo_overruns = 0;
  // Filter registers (meaningful in CAN1's model only).
  kvr_int32u fmr = ::stm32::CAN_FMR_RESET_VALUE, fm1r = 0U, fs1r = 0U, ffa1r = 0U, fa1r = 0U;
  std::array<std::array<kvr_int32u, 2>, 28> bank{};
  // The outside bus of a board runner: `bus_in` gives the next frame from outside (asked
  // when the driver looks at an empty FIFO 0), `bus_out` takes every acknowledged frame.
  std::function<bool(CanFrame *)> bus_in;
  std::function<void(const CanFrame &)> bus_out;

  // In normal mode: neither initialising nor asleep.
  bool Started() const;
  std::deque<CanWords> &Fifo0() { return fifo[0]; }
  // A frame on the bus: through this controller's filter banks into its FIFO (in normal
  // mode and outside filter initialisation).
  void BusFrame(const CanFrame &frame);
  // Straight into FIFO 0, as if some other filter bank had matched.
  void PushFifo0(const CanFrame &frame) { PushFifo(0U, WordsOf(frame)); }
  void PushFifo(kvr_int32u n, const CanWords &words);
  // An acknowledging node joins: pending frames go out.
  void AckArrives();
};

// Maps a fresh model in its reset state at `base`, replacing one there; `filter_banks` is
// 14 on the chips with one controller and 28 on those with two. Valid until ResetBxCanRegs.
BxCanRegs &InstallBxCanRegs(kvr_addr base, kvr_int32u filter_banks);
// The model installed at `base` (aborts when there is none).
BxCanRegs &BxCan(kvr_addr base);
// Joins the controller at `base` (or the model `c`) to a UDP CAN channel: frames from outside
// pass its filters, its acknowledged frames go out. The link must outlive the controller's use.
void ConnectBxCan(kvr_addr base, CanUdpLink *link);
void ConnectBxCan(BxCanRegs &c, CanUdpLink *link);
void ResetBxCanRegs();

}  // namespace host::stm32
