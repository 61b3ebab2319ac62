// The real net, stack and DHCP client, with com, xcp and backdoor, over a frame queue, the
// fake port's millisecond clock and a scripted peer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "boot.h"
#include "fake_port.h"
#include "Common/systick_timer.h"
#include "frame_queue.h"
#include "peer.h"

namespace nt {

using peer::Bytes;
using peer::Frame;

// As after reset: fakes, stack and clock cleared, then BootInit.
void Boot();
// ComDeferredInit, as main does on a request in the shared parameter.
void StartNetwork();
// One ComTask pass (the network's server task runs inside it).
void Pass();
// `ms` milliseconds, one pass per millisecond.
void Run(std::uint32_t ms);
// A frame from the peer, then one pass.
void Deliver(const Bytes &frame);
// The frames the board sent since the last call.
std::vector<Frame> Sent();
// Only those of one IP protocol (6 TCP, 17 UDP, 1 ICMP) or of ARP (0x0806).
std::vector<Frame> SentOf(std::uint16_t proto_or_type);

// Runs the DHCP exchange with the scripted server until the board holds kBoardIp, then
// lets the host make itself known by ARP.
void Configure(std::uint32_t lease = 3600);
// The next DHCP message the board sends within `ms`; empty when none.
Bytes AwaitDhcp(std::uint32_t ms);
// The transaction identifier of a client message.
std::uint32_t XidOf(const Bytes &msg);

// A TCP client on the host.
struct Client {
  std::uint16_t port = 40001;
  std::uint32_t seq = 1000;  // next sequence number we send
  std::uint32_t rcv = 0;     // next sequence number we expect from the board
  std::uint32_t header = 0xDEADBEEF;

  // Three-way handshake; the board's SYN-ACK is checked.
  void Connect();
  Bytes Segment(std::uint8_t flags, const Bytes &data = {}) const;
  // A request (4 header bytes + XCP) in one segment, without running a pass.
  Bytes Request(const Bytes &xcp) const;
  // Sends a request and runs passes until the board sent something (at most `ms`).
  std::vector<Frame> Send(const Bytes &xcp, std::uint32_t ms = 5);
  // Acknowledges everything received.
  void Ack();
  // The XCP responses (counter + packet) in the frames, and moves rcv past them.
  std::vector<std::string> Responses(const std::vector<Frame> &frames);
};

Bytes Connect();
Bytes Cmd(std::uint8_t code);

}  // namespace nt
