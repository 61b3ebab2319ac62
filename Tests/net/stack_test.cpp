// The stack on its own terms: ARP, IPv4 checks, ICMP echo, TCP set-up, retransmission,
// reset and close, and frames that do not hold what their headers claim.
#include <gtest/gtest.h>

#include "net_harness.h"
#include "test_clock.h"
#include "uip.h"
#include "uip_arp.h"

namespace {

using nt::Bytes;
using nt::Client;

// Tests push frames in with nt::Deliver and collect what the board sent with nt::Sent, or with
// nt::SentOf, which filters by EtherType (0x0806) or IP protocol (1, 6). Collecting also empties
// the record: the checks for silence later in a test depend on earlier replies having been taken
// out.
class Stack : public ::testing::Test {
 protected:
  void SetUp() override
  {
    nt::Boot();
    nt::StartNetwork();
    nt::Configure();
  }
};

TEST_F(Stack, ArpAnswersOnlyForOurAddress)
{
  // A second neighbour, so that a reply sent to the usual host instead of the asker would show.
  const peer::Mac other{0x02, 0, 0, 0, 0, 0x22};
  nt::Deliver(peer::Arp(1, other, {192, 0, 2, 22}, {}, peer::kBoardIp));
  auto r = nt::SentOf(0x0806);
  ASSERT_EQ(r.size(), 1U);
  EXPECT_EQ(r[0].dst, other);
  EXPECT_EQ(r[0].src, peer::kBoardMac);
  EXPECT_EQ(r[0].arp_op, 2);
  EXPECT_EQ(r[0].arp_sha, peer::kBoardMac);
  EXPECT_EQ(r[0].arp_spa, peer::kBoardIp);
  EXPECT_EQ(r[0].arp_tha, other);
  EXPECT_EQ(r[0].arp_tpa, (peer::Ip{192, 0, 2, 22}));
  nt::Deliver(peer::Arp(1, other, {192, 0, 2, 22}, {}, {192, 0, 2, 99}));
  Bytes short_arp = peer::Arp(1, other, {192, 0, 2, 22}, {}, peer::kBoardIp);
  // An ARP frame needs 14 + 28 = 42 bytes. At 40 the last two bytes of the target address are
  // gone, so the board cannot tell that it is the one being asked.
  short_arp.resize(40);
  nt::Deliver(short_arp);
  EXPECT_TRUE(nt::Sent().empty());
}

TEST_F(Stack, PingIsAnswered)
{
  const Bytes payload{'k', 'v', 'r', 0, 1, 2, 3};
  nt::Deliver(peer::ToBoard(1, peer::IcmpEcho(0x4242, 7, payload)));
  auto r = nt::SentOf(1);
  ASSERT_EQ(r.size(), 1U);
  EXPECT_EQ(r[0].dst, peer::kHostMac);  // learnt from the host's ARP request
  EXPECT_EQ(r[0].ip_dst, peer::kHostIp);
  EXPECT_TRUE(r[0].ip_checksum_ok);
  EXPECT_TRUE(r[0].l4_checksum_ok);
  ASSERT_GE(r[0].data.size(), 8U);
  EXPECT_EQ(r[0].data[0], 0);  // echo reply
  // Type, code and checksum take the first four bytes. From there on the reply must repeat the
  // request: identifier 0x4242, sequence 7, then the payload.
  EXPECT_EQ(Bytes(r[0].data.begin() + 4, r[0].data.end()), (Bytes{0x42, 0x42, 0, 7, 'k', 'v', 'r', 0, 1, 2, 3}));
}

TEST_F(Stack, UnknownNextHopIsAskedForInsteadOfTheRouterOutsideTheSubnet)
{
  // A ping from another subnet is answered through the router (192.0.2.1, known by ARP).
  nt::Deliver(peer::ToBoard(1, peer::IcmpEcho(1, 1, {}), peer::kOtherNetIp));
  auto r = nt::SentOf(1);
  ASSERT_EQ(r.size(), 1U);
  EXPECT_EQ(r[0].dst, peer::kHostMac);
  // The router is the next hop in the Ethernet header alone; the IP destination stays the remote
  // sender.
  EXPECT_EQ(r[0].ip_dst, peer::kOtherNetIp);
  // A ping from an unknown neighbour: an ARP request for it goes out in place of the reply.
  nt::Deliver(peer::ToBoard(1, peer::IcmpEcho(1, 2, {}), {192, 0, 2, 77}));
  auto a = nt::Sent();
  // A count of one also shows that the echo reply itself did not go out: the request takes its
  // place, and the peer has to ping again.
  ASSERT_EQ(a.size(), 1U);
  EXPECT_EQ(a[0].type, 0x0806);
  EXPECT_EQ(a[0].dst, peer::kBroadcastMac);
  EXPECT_EQ(a[0].arp_op, 1);
  EXPECT_EQ(a[0].arp_spa, peer::kBoardIp);
  EXPECT_EQ(a[0].arp_tpa, (peer::Ip{192, 0, 2, 77}));
  // Its reply is learnt: the next ping is answered directly.
  const peer::Mac n77{0x02, 0, 0, 0, 0, 0x77};
  nt::Deliver(peer::Arp(2, n77, {192, 0, 2, 77}, peer::kBoardMac, peer::kBoardIp));
  nt::Deliver(peer::ToBoard(1, peer::IcmpEcho(1, 3, {}), {192, 0, 2, 77}));
  r = nt::SentOf(1);
  ASSERT_EQ(r.size(), 1U);
  EXPECT_EQ(r[0].dst, n77);
}

TEST_F(Stack, BadIpPacketsAreDropped)
{
  const Bytes echo = peer::IcmpEcho(5, 5, {1, 2, 3});
  const Bytes good = peer::ToBoard(1, echo);
  struct Case {
    const char *what;
    std::function<void(Bytes &)> spoil;
  };
  // Recomputes the header checksum over bytes 14 to 33, with its own field zeroed first because
  // the sum covers it. Without this the altered headers would be dropped for a bad checksum, and
  // the field under test would never matter.
  auto fix_ip_sum = [](Bytes &f) {
    f[24] = f[25] = 0;
    const std::uint16_t s = peer::Checksum(Bytes(f.begin() + 14, f.begin() + 34));
    f[24] = static_cast<std::uint8_t>(s >> 8);
    f[25] = static_cast<std::uint8_t>(s);
  };
  // The IP header starts at byte 14 and ICMP at 34. Byte 14 holds version and header length (0x46
  // claims 24 bytes), 16 and 17 the total length (20 + 8 + 3 = 31 here), 20 and 21 the fragment
  // flags and offset, 23 the protocol, 24 and 25 the checksum, 33 the last address byte. In byte
  // 20, 0x20 means more fragments follow; 0x10 in byte 21 is an offset of 16 * 8 = 128 bytes.
  const Case cases[] = {
      {"header checksum", [](Bytes &f) { f[24] ^= 1; }},
      {"version 6", [&](Bytes &f) { f[14] = 0x65; fix_ip_sum(f); }},
      {"header with options", [&](Bytes &f) { f[14] = 0x46; fix_ip_sum(f); }},
      {"first fragment", [&](Bytes &f) { f[20] = 0x20; fix_ip_sum(f); }},
      {"later fragment", [&](Bytes &f) { f[21] = 0x10; fix_ip_sum(f); }},
      {"total length beyond the frame", [&](Bytes &f) { f[17] += 1; fix_ip_sum(f); }},
      {"total length below the header", [&](Bytes &f) { f[16] = 0; f[17] = 19; fix_ip_sum(f); }},
      {"another host's address", [&](Bytes &f) { f[33] = 11; fix_ip_sum(f); }},
      {"ICMP checksum", [](Bytes &f) { f[36] ^= 1; }},
      {"cut inside the IP header", [](Bytes &f) { f.resize(30); }},
      {"only an Ethernet header", [](Bytes &f) { f.resize(14); }},
      {"shorter than an Ethernet header", [](Bytes &f) { f.resize(13); }},
      {"empty frame", [](Bytes &f) { f.clear(); }},
      {"unknown protocol", [&](Bytes &f) { f[23] = 99; fix_ip_sum(f); }},
  };
  for (const Case &c : cases) {
    // Starting from a new copy keeps one case's damage out of the next.
    Bytes f = good;
    c.spoil(f);
    nt::Deliver(f);
    EXPECT_TRUE(nt::Sent().empty()) << c.what;
  }
  // The unspoilt frame is answered, so the silence above came from the damage and not from the
  // template, and the bad frames did not leave the stack stuck.
  nt::Deliver(good);
  EXPECT_EQ(nt::SentOf(1).size(), 1U);
}

TEST_F(Stack, TcpToAClosedPortIsReset)
{
  nt::Deliver(peer::ToBoard(6, peer::Tcp(peer::kHostIp, peer::kBoardIp, 5555, 23, 777, 0, peer::kSyn)));
  auto r = nt::SentOf(6);
  ASSERT_EQ(r.size(), 1U);
  EXPECT_EQ(r[0].flags, peer::kRst | peer::kAck);
  // A SYN takes up one sequence number, so the reset acknowledges 777 + 1. The SYN carried no ACK,
  // which is why this reset has to carry one.
  EXPECT_EQ(r[0].ack, 778U);
  // A stray segment with ACK: reset with its acknowledgement number as sequence.
  nt::Deliver(peer::ToBoard(6, peer::Tcp(peer::kHostIp, peer::kBoardIp, 5555, 1000, 1, 4242, peer::kAck)));
  r = nt::SentOf(6);
  ASSERT_EQ(r.size(), 1U);
  EXPECT_EQ(r[0].flags, peer::kRst);
  EXPECT_EQ(r[0].seq, 4242U);
  // A reset is never answered.
  nt::Deliver(peer::ToBoard(6, peer::Tcp(peer::kHostIp, peer::kBoardIp, 5555, 1000, 1, 0, peer::kRst)));
  // Answering resets could make two stacks reset each other without end.
  EXPECT_TRUE(nt::Sent().empty());
}

TEST_F(Stack, SynAckCarriesAnMssNoLargerThanThePeers)
{
  for (std::uint16_t mss : {536, 1460, 9000}) {
    // A no-operation byte, then kind 2, length 4 and the value with its high byte first: 1460 is
    // 0x05B4, giving 5 and 0xB4. The leading 1 makes the parser step over an option before it
    // finds the MSS.
    const peer::Bytes option{1, 2, 4, static_cast<std::uint8_t>(mss >> 8), static_cast<std::uint8_t>(mss)};
    // The source port differs per round (6536, 6460, 6000), so no round can be mistaken for the
    // previous connection.
    nt::Deliver(
        peer::ToBoard(6, peer::Tcp(peer::kHostIp, peer::kBoardIp, 6000 + mss % 1000, 1000, 1, 0, peer::kSyn, {}, option)));
    auto r = nt::SentOf(6);
    ASSERT_EQ(r.size(), 1U);
    ASSERT_EQ(r[0].options.size(), 4U);
    const unsigned ours = (r[0].options[2] << 8) | r[0].options[3];
    EXPECT_EQ(r[0].options[0], 2);
    EXPECT_LE(ours, 1460U);
    EXPECT_GT(ours, 0U);
    // The half-open connection goes away with a reset.
    nt::Deliver(peer::ToBoard(6, peer::Tcp(peer::kHostIp, peer::kBoardIp, 6000 + mss % 1000, 1000, 2, 0, peer::kRst)));
  }
}

TEST_F(Stack, UnacknowledgedDataIsResentWithBackOffThenTheConnectionIsAborted)
{
  Client c;
  c.Connect();
  auto sent = c.Send(nt::Connect());
  std::vector<nt::Frame> first;
  for (const auto &f : sent) {
    // Bare acknowledgements are left out; the one data segment kept here is the reference for the
    // retransmissions, and the client deliberately never acknowledges it.
    if (!f.data.empty()) first.push_back(f);
  }
  ASSERT_EQ(first.size(), 1U);
  std::vector<std::uint32_t> times;
  std::uint8_t last_flags = 0;
  // The bound turns a stack that never gives up into a failed test instead of a hang.
  for (int i = 0; i < 200000 && !(last_flags & peer::kRst); ++i) {
    nt::Run(1);
    for (const auto &f : nt::SentOf(6)) {
      times.push_back(test_clock::Now());
      last_flags = f.flags;
      if (!(f.flags & peer::kRst)) { EXPECT_EQ(f.data, first[0].data); }
    }
  }
  ASSERT_EQ(times.size(), 9U);  // 8 retransmissions, then the reset
  EXPECT_TRUE(last_flags & peer::kRst);
  std::vector<std::uint32_t> gaps;
  for (std::size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
  // The interval doubles from 1500 up to 24000 and then stays there. Nine times give eight gaps,
  // and the last one runs from the eighth retransmission to the reset.
  EXPECT_EQ(gaps, (std::vector<std::uint32_t>{1500, 3000, 6000, 12000, 24000, 24000, 24000, 24000}));
  // The slot is free again.
  Client next;
  next.port = 41000;
  next.Connect();
}

TEST_F(Stack, ResetAndCloseFreeTheConnection)
{
  Client a;
  a.Connect();
  // A reset with the wrong sequence number is ignored.
  Client wrong = a;
  wrong.seq += 100;
  nt::Deliver(wrong.Segment(peer::kRst));
  Client b;
  b.port = 40100;
  // An unanswered SYN is the evidence that a still holds the slot after the ignored reset.
  nt::Deliver(peer::ToBoard(6, peer::Tcp(peer::kHostIp, peer::kBoardIp, b.port, 1000, 5, 0, peer::kSyn)));
  EXPECT_TRUE(nt::SentOf(6).empty()) << "the only slot is taken";
  nt::Deliver(a.Segment(peer::kRst));
  b.Connect();
  // An orderly close: FIN answered by FIN, our FIN acknowledged, the slot free again.
  nt::Deliver(b.Segment(peer::kFin | peer::kAck));
  auto fin = nt::SentOf(6);
  ASSERT_EQ(fin.size(), 1U);
  EXPECT_EQ(fin[0].flags, peer::kFin | peer::kAck);
  EXPECT_EQ(fin[0].ack, b.seq + 1);
  // A FIN uses one sequence number in each direction. Both counters must step past it, or the last
  // acknowledgement would not cover the board's FIN and the slot would stay taken.
  b.seq++;
  b.rcv = fin[0].seq + 1;
  b.Ack();
  Client c;
  c.port = 40200;
  c.Connect();
}

TEST_F(Stack, TcpLengthsThatDisagreeWithThePacketAreDropped)
{
  Client c;
  c.Connect();
  Bytes seg = c.Request(nt::Connect());
  struct Case {
    const char *what;
    std::function<void(Bytes &)> spoil;
  };
  // TCP starts at byte 34, so byte 46 holds the data offset in its upper half, in 4-byte words:
  // 0xF0 claims 60 bytes and 0x40 claims 16, below the minimum of 20. Byte 50 is the first
  // checksum byte.
  const Case cases[] = {
      {"data offset beyond the segment", [](Bytes &f) { f[46] = 0xF0; }},
      {"data offset below the header", [](Bytes &f) { f[46] = 0x40; }},
      {"segment checksum", [](Bytes &f) { f[50] ^= 0x55; }},
      {"segment shorter than a TCP header", [](Bytes &f) {
         // Ten bytes of TCP remain. The IP total length becomes 20 + 10 = 30 and its checksum is
         // renewed, so the IP header itself agrees with the shortened frame.
         f.resize(14 + 20 + 10);
         f[16] = 0;
         f[17] = 30;
         f[24] = f[25] = 0;
         const std::uint16_t s = peer::Checksum(Bytes(f.begin() + 14, f.begin() + 34));
         f[24] = static_cast<std::uint8_t>(s >> 8);
         f[25] = static_cast<std::uint8_t>(s);
       }},
  };
  for (const Case &k : cases) {
    Bytes f = seg;
    k.spoil(f);
    nt::Deliver(f);
    // Gives a wrongly accepted request time to produce an answer before silence is checked.
    nt::Run(2);
    EXPECT_TRUE(nt::SentOf(6).empty()) << k.what;
  }
  // The connection outlives the bad segments with its sequence numbers unmoved: a proper request
  // still gets exactly one response.
  EXPECT_EQ(c.Responses(c.Send(nt::Connect())).size(), 1U);
}

}  // namespace
