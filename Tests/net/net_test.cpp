// The TCP transport end to end: XCP requests in TCP segments from a scripted host reach the
// real XCP slave and come back with the counter in front.
#include <gtest/gtest.h>

#include "net.h"
#include "net_harness.h"
#include "test_clock.h"
#include "uip.h"

namespace {

using nt::Bytes;
using nt::Client;

const std::string kConnectAnswer = "FF 10 00 40 40 00 01 01";

std::string WithCounter(std::uint32_t counter, const std::string &xcp)
{
  char c[16];
  std::snprintf(c, sizeof c, "%02X %02X %02X %02X ", counter & 0xFF, (counter >> 8) & 0xFF, (counter >> 16) & 0xFF,
                counter >> 24);
  return c + xcp;
}

class Net : public ::testing::Test {
 protected:
  void SetUp() override
  {
    nt::Boot();
    nt::StartNetwork();
    nt::Configure();
    client.Connect();
  }
  // A request and the responses it gets, acknowledged.
  std::vector<std::string> Exchange(const Bytes &xcp)
  {
    auto r = client.Responses(client.Send(xcp));
    client.Ack();
    return r;
  }
  Client client;
};

TEST_F(Net, CounterStartsAtOneGrowsAndRestartsOnReconnection)
{
  EXPECT_EQ(Exchange(nt::Connect()), std::vector<std::string>{WithCounter(1, kConnectAnswer)});
  EXPECT_EQ(Exchange(nt::Cmd(0xFD)), std::vector<std::string>{WithCounter(2, "FF 00 00 00 00 00")});
  EXPECT_EQ(Exchange(nt::Cmd(0xFD)), std::vector<std::string>{WithCounter(3, "FF 00 00 00 00 00")});
  // The host closes; a new connection counts from 1 again.
  nt::Deliver(client.Segment(peer::kFin | peer::kAck));
  auto fin = nt::SentOf(6);
  ASSERT_EQ(fin.size(), 1U);
  EXPECT_EQ(fin[0].flags & (peer::kFin | peer::kAck), peer::kFin | peer::kAck);
  ++client.seq;
  client.rcv = fin[0].seq + 1;
  client.Ack();
  Client again;
  again.port = 40002;
  again.seq = 90000;
  again.Connect();
  EXPECT_EQ(again.Responses(again.Send(nt::Connect())), std::vector<std::string>{WithCounter(1, kConnectAnswer)});
}

TEST_F(Net, RequestHeaderIsNeverExamined)
{
  for (std::uint32_t header : {0x00000000U, 0xFFFFFFFFU, 0x00000002U, 0x12345678U}) {
    client.header = header;
    EXPECT_EQ(Exchange(nt::Connect()).size(), 1U) << std::hex << header;
  }
}

TEST_F(Net, SegmentLengthsTakenAndDropped)
{
  ASSERT_EQ(Exchange(nt::Connect()).size(), 1U);
  struct Case {
    std::size_t xcp_len;  // bytes behind the 4 header bytes
    bool answered;
  };
  // 0: a bare header; 64: the largest request (68-byte segment); 65: a 69-byte segment.
  const Case cases[] = {{0, false}, {64, true}, {65, false}, {1, true}};
  for (const Case &c : cases) {
    Bytes xcp(c.xcp_len, 0x00);
    if (!xcp.empty()) xcp[0] = 0xFD;  // GET_STATUS, the rest ignored
    const auto r = Exchange(xcp);
    EXPECT_EQ(r.size(), c.answered ? 1U : 0U) << c.xcp_len << " XCP bytes";
  }
  // Shorter than the header itself.
  for (std::size_t n : {1U, 3U}) {
    Bytes data(n, 0xFF);
    nt::Deliver(client.Segment(peer::kAck | peer::kPsh, data));
    client.seq += static_cast<std::uint32_t>(n);
    nt::Run(2);
    for (const auto &f : nt::SentOf(6)) EXPECT_TRUE(f.data.empty()) << n << " bytes";
  }
}

TEST_F(Net, RequestOnTcpAfterSerialRequestIsAnsweredOnTcp)
{
  fake::port().rs232.rx.push_back(nt::Connect());
  nt::Pass();
  ASSERT_EQ(fake::port().rs232.tx.size(), 1U);
  EXPECT_EQ(Exchange(nt::Cmd(0xFD)), std::vector<std::string>{WithCounter(1, "FF 00 00 00 00 00")});
  EXPECT_EQ(fake::port().rs232.tx.size(), 1U);
}

TEST_F(Net, LostResponseIsRetransmittedWithTheSameCounter)
{
  const auto first = client.Responses(client.Send(nt::Connect()));
  ASSERT_EQ(first.size(), 1U);
  // No acknowledgement: the stack sends the segment again, unchanged.
  std::vector<std::string> again;
  for (int i = 0; i < 4000 && again.empty(); ++i) {
    nt::Run(1);
    for (const auto &f : nt::SentOf(6)) {
      if (!f.data.empty()) again.push_back(peer::Hex(f.data));
    }
  }
  EXPECT_EQ(again, first);
  client.Ack();
  EXPECT_EQ(Exchange(nt::Cmd(0xFD)), std::vector<std::string>{WithCounter(2, "FF 00 00 00 00 00")});
}

TEST_F(Net, SecondRequestWhileUnacknowledgedIsDropped)
{
  const auto first = client.Send(nt::Connect());
  // The host sends again before it acknowledged our response.
  EXPECT_TRUE(client.Responses(client.Send(nt::Cmd(0xFD))).empty());
  ASSERT_EQ(client.Responses(first).size(), 1U);
  client.Ack();
  EXPECT_EQ(Exchange(nt::Cmd(0xFD)), std::vector<std::string>{WithCounter(2, "FF 00 00 00 00 00")});
}

TEST_F(Net, RepeatedProgramAfterALostResponseIsNotProgrammedAgain)
{
  ASSERT_EQ(Exchange(nt::Connect()).size(), 1U);
  ASSERT_EQ(Exchange({0xF6, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00}).size(), 1U);
  fake::port().nvm_writes.clear();
  // The response to PROGRAM is lost; the host's own time-out repeats the request as new data.
  ASSERT_FALSE(client.Send({0xD0, 0x04, 1, 2, 3, 4}).empty());
  client.Send({0xD0, 0x04, 1, 2, 3, 4});
  // The stack's retransmission brings the first response, unchanged.
  std::vector<std::string> again;
  for (int i = 0; i < 4000 && again.empty(); ++i) {
    nt::Run(1);
    again = client.Responses(nt::SentOf(6));
  }
  EXPECT_EQ(again, std::vector<std::string>{WithCounter(3, "FF")});
  ASSERT_EQ(fake::port().nvm_writes.size(), 1U);
  EXPECT_EQ(fake::port().nvm_writes[0].addr, 0x8000U);
  client.Ack();
  EXPECT_EQ(Exchange(nt::Cmd(0xFD)), std::vector<std::string>{WithCounter(4, "FF 00 00 00 00 00")});
}

TEST_F(Net, DataOnTheSegmentCompletingTheHandshakeIsNotExecuted)
{
  Client late;
  late.port = 40010;
  // The first connection goes away first: one connection slot.
  nt::Deliver(client.Segment(peer::kRst));
  fq::link().rx.push_back(
      peer::ToBoard(6, peer::Tcp(peer::kHostIp, peer::kBoardIp, late.port, 1000, late.seq, 0, peer::kSyn)));
  nt::Pass();
  const auto synack = nt::SentOf(6);
  ASSERT_EQ(synack.size(), 1U);
  late.seq++;
  late.rcv = synack[0].seq + 1;
  nt::Deliver(late.Request(nt::Connect()));
  late.seq += 6;
  nt::Run(5);
  for (const auto &f : nt::SentOf(6)) {
    EXPECT_TRUE(f.data.empty());
    EXPECT_EQ(f.ack, late.seq);  // acknowledged all the same
  }
  EXPECT_EQ(late.Responses(late.Send(nt::Connect())), std::vector<std::string>{WithCounter(1, kConnectAnswer)});
}

TEST_F(Net, ProgramOverTcpWritesEachSegmentOnce)
{
  ASSERT_EQ(Exchange(nt::Connect()).size(), 1U);
  ASSERT_EQ(Exchange({0xF6, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00}).size(), 1U);
  fake::port().nvm_writes.clear();
  const Bytes repeated = client.Request({0xD0, 0x04, 1, 2, 3, 4});
  const auto frames = client.Send({0xD0, 0x04, 1, 2, 3, 4});
  // The host repeats the same segment (our ACK lost): acknowledged, not programmed again.
  fq::link().rx.push_back(repeated);
  nt::Run(3);
  EXPECT_EQ(client.Responses(frames), std::vector<std::string>{WithCounter(3, "FF")});
  ASSERT_EQ(fake::port().nvm_writes.size(), 1U);
  EXPECT_EQ(fake::port().nvm_writes[0].addr, 0x8000U);
}

class NetStart : public ::testing::Test {
 protected:
  void SetUp() override { nt::Boot(); }
};

TEST_F(NetStart, DeferredInitTwiceStartsTheNetworkOnce)
{
  EXPECT_EQ(fq::link().inits, 0);
  nt::StartNetwork();
  nt::StartNetwork();
  EXPECT_EQ(fq::link().inits, 1);
  EXPECT_EQ(fq::link().mac_inits, 1);
}

TEST_F(NetStart, BackdoorExtensionIsOnlyRaised)
{
  struct Case {
    kvr_int32u before, after;
  };
  for (const Case c : {Case{0, 10000}, Case{9999, 10000}, Case{10000, 10000}, Case{25000, 25000}}) {
    nt::Boot();
    BackDoorSetExtension(c.before);
    nt::StartNetwork();
    EXPECT_EQ(BackDoorGetExtension(), c.after) << c.before;
  }
}

TEST_F(NetStart, NothingRunsOrIsSentBeforeTheNetworkStarts)
{
  fq::link().rx.push_back(peer::Arp(1, peer::kHostMac, peer::kHostIp, {}, peer::kBoardIp));
  nt::Run(1000);
  EXPECT_EQ(fq::link().reads, 0);
  kvr_int8u response[] = {0xFF};
  NetTransmitPacket(response, 1);
  EXPECT_TRUE(fq::link().tx.empty());
}

TEST_F(NetStart, ResponseWithoutAConnectionIsDiscarded)
{
  nt::StartNetwork();
  nt::Configure();
  // The network is active, but nobody is connected (no TCP request carried this).
  kvr_int8u response[] = {0xFF, 0x00};
  NetTransmitPacket(response, 2);
  nt::Run(1000);
  EXPECT_TRUE(nt::SentOf(6).empty());
}

TEST_F(NetStart, PeriodicWorkGoesOnAcrossTheTimerWrap)
{
  test_clock::Set(0xFFFFF800U);
  nt::StartNetwork();
  // Discover at +500 ms, then 1, 2 (across the wrap at +2048 ms) and 4 s later.
  int discovers = 0;
  for (int i = 0; i < 8000; ++i) {
    nt::Run(1);
    for (const auto &f : nt::SentOf(17)) discovers += (f.dport == 67) ? 1 : 0;
  }
  EXPECT_EQ(discovers, 4);
  EXPECT_LT(test_clock::Now(), 0x10000U);
}

}  // namespace
