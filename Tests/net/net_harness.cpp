/*
 * Drives the network code from outside: frames go into the receive queue, a ComTask pass lets the
 * board handle them, and its answers are parsed from the transmit queue. Reading the sent frames
 * empties that queue, so each frame is seen once. Boot comes first, then StartNetwork, Configure
 * and Client::Connect, each relying on the state the one before reached.
 */
#include "net_harness.h"

#include <gtest/gtest.h>

#include "dhcpc.h"
#include "host_sim.h"
#include "net.h"
#include "test_clock.h"
#include "uip.h"

namespace nt {

void Boot()
{
  fake::Reset();
  fq::Reset();
  host::ResetCore();
  NetHostReset();
  BackDoorSetExtension(0);
  BootInit();
}

void StartNetwork() { ComDeferredInit(); }

void Pass() { ComTask(); }

void Run(std::uint32_t ms)
{
  // The clock moves before the pass, so work due after n ms is done in pass n.
  for (std::uint32_t i = 0; i < ms; ++i) {
    test_clock::Pass(1U);
    Pass();
  }
}

void Deliver(const Bytes &frame)
{
  fq::link().rx.push_back(frame);
  Pass();
}

std::vector<Frame> Sent()
{
  std::vector<Frame> out;
  for (const Bytes &b : fq::link().tx) out.push_back(peer::Parse(b));
  fq::link().tx.clear();
  return out;
}

std::vector<Frame> SentOf(std::uint16_t what)
{
  std::vector<Frame> out;
  // Sent has emptied the queue, so frames of other protocols are lost to later calls.
  for (const Frame &f : Sent()) {
    if ((what == 0x0806 && f.type == 0x0806) || (f.type == 0x0800 && f.proto == what)) out.push_back(f);
  }
  return out;
}

std::uint32_t XidOf(const Bytes &msg)
{
  return (std::uint32_t{msg[4]} << 24) | (std::uint32_t{msg[5]} << 16) | (std::uint32_t{msg[6]} << 8) | msg[7];
}

Bytes AwaitDhcp(std::uint32_t ms)
{
  // Looks before it waits: a message already sent is found without time passing, and `ms` of 0
  // runs no pass.
  for (std::uint32_t i = 0; i <= ms; ++i) {
    for (const Frame &f : SentOf(17)) {
      if (f.dport == 67) return f.data;
    }
    if (i < ms) Run(1);
  }
  return {};
}

void Configure(std::uint32_t lease)
{
  const Bytes discover = AwaitDhcp(1000);
  ASSERT_FALSE(discover.empty()) << "no DHCPDISCOVER";
  peer::DhcpReply offer;
  offer.xid = XidOf(discover);
  offer.lease = lease;
  Deliver(peer::DhcpFrame(peer::DhcpMessage(offer)));
  const Bytes request = AwaitDhcp(10);
  ASSERT_FALSE(request.empty()) << "no DHCPREQUEST";
  peer::DhcpReply ack = offer;
  ack.type = 5;
  Deliver(peer::DhcpFrame(peer::DhcpMessage(ack)));
  ASSERT_EQ(dhcpc_host_state()->state, DHCPC_STATE_CONFIG_RECEIVED);
  // The reply is collected here, so later tests start with an empty transmit queue.
  Deliver(peer::Arp(1, peer::kHostMac, peer::kHostIp, {}, peer::kBoardIp));
  const std::vector<Frame> replies = SentOf(0x0806);
  ASSERT_EQ(replies.size(), 1U);
  ASSERT_EQ(replies[0].arp_op, 2);
}

Bytes Client::Segment(std::uint8_t flags, const Bytes &data) const
{
  return peer::ToBoard(6, peer::Tcp(peer::kHostIp, peer::kBoardIp, port, 1000, seq, rcv, flags, data));
}

void Client::Connect()
{
  fq::link().rx.push_back(peer::ToBoard(
      6, peer::Tcp(peer::kHostIp, peer::kBoardIp, port, 1000, seq, 0, peer::kSyn, {}, {2, 4, 0x05, 0xB4})));
  Pass();
  const std::vector<Frame> synack = SentOf(6);
  ASSERT_EQ(synack.size(), 1U);
  ASSERT_EQ(synack[0].flags, peer::kSyn | peer::kAck);
  ASSERT_EQ(synack[0].ack, seq + 1);
  ASSERT_TRUE(synack[0].l4_checksum_ok);
  // A SYN takes up one sequence number on either side, hence the step here and the + 1 on the
  // board's.
  ++seq;
  rcv = synack[0].seq + 1;
  Deliver(Segment(peer::kAck));
  ASSERT_TRUE(Sent().empty());
}

Bytes Client::Request(const Bytes &xcp) const
{
  Bytes data{static_cast<std::uint8_t>(header), static_cast<std::uint8_t>(header >> 8),
             static_cast<std::uint8_t>(header >> 16), static_cast<std::uint8_t>(header >> 24)};
  data.insert(data.end(), xcp.begin(), xcp.end());
  return Segment(peer::kAck | peer::kPsh, data);
}

std::vector<Frame> Client::Send(const Bytes &xcp, std::uint32_t ms)
{
  const Bytes frame = Request(xcp);
  // Moves on even when the board drops the request. The frame is built first because it must carry
  // the old number: a 2-byte command advances seq by 6.
  seq += static_cast<std::uint32_t>(xcp.size() + 4);
  fq::link().rx.push_back(frame);
  Pass();
  std::vector<Frame> out = SentOf(6);
  for (std::uint32_t i = 0; i < ms && out.empty(); ++i) {
    Run(1);
    out = SentOf(6);
  }
  return out;
}

void Client::Ack() { Deliver(Segment(peer::kAck)); }

std::vector<std::string> Client::Responses(const std::vector<Frame> &frames)
{
  std::vector<std::string> out;
  for (const Frame &f : frames) {
    if (f.data.empty()) continue;
    EXPECT_TRUE(f.l4_checksum_ok);
    // A retransmission carries an older number: it is listed but does not move rcv.
    if (f.seq == rcv) rcv += static_cast<std::uint32_t>(f.data.size());
    out.push_back(peer::Hex(f.data));
  }
  return out;
}

Bytes Connect() { return {0xFF, 0x00}; }
Bytes Cmd(std::uint8_t code) { return {code}; }

}  // namespace nt
