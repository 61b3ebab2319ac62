// The EK-LM3S6965 program's TCP activation on the real stack and DHCP client, over the
// frame queue and a scripted peer: the program takes its address by DHCP, never sends TCP
// data, and resets into the bootloader (shared parameter 0 = 1) only on an XCP CONNECT in
// mode 0 behind the 4 header bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "boot.h"
#include "frame_queue.h"
#include "net.h"
#include "net_activation.h"
#include "peer.h"
#include "shared_params.h"
#include "time.h"
#include "uip.h"

using peer::Bytes;
using peer::Frame;

namespace {
uint32_t now_ms;
struct ResetRequested {};
}  // namespace

uint32_t TimerGet(void) { return now_ms; }
void BootActivate(void) { throw ResetRequested{}; }

namespace {

constexpr uint16_t kClientPort = 40001;

bool Pass()
{
  try {
    NetTask();
  } catch (const ResetRequested &) {
    return true;
  }
  return false;
}

// `ms` milliseconds, one pass per millisecond; true when a pass reset the chip.
bool RunMs(uint32_t ms)
{
  for (uint32_t i = 0; i < ms; ++i) {
    ++now_ms;
    if (Pass()) return true;
  }
  return false;
}

bool Deliver(const Bytes &frame)
{
  fq::link().rx.push_back(frame);
  return Pass();
}

std::vector<Frame> Sent()
{
  std::vector<Frame> out;
  for (const Bytes &b : fq::link().tx) out.push_back(peer::Parse(b));
  fq::link().tx.clear();
  return out;
}

// The first DHCP client message sent within `ms`, empty when none.
Bytes AwaitDhcp(uint32_t ms)
{
  for (uint32_t i = 0; i <= ms; ++i) {
    for (const Frame &f : Sent()) {
      if (f.type == 0x0800 && f.proto == 17 && f.dport == 67) return f.data;
    }
    if (i < ms) RunMs(1);
  }
  return {};
}

uint32_t XidOf(const Bytes &msg)
{
  return (uint32_t{msg[4]} << 24) | (uint32_t{msg[5]} << 16) | (uint32_t{msg[6]} << 8) | msg[7];
}

bool HoldsAddress(const peer::Ip &ip)
{
  uip_ipaddr_t a;
  uip_ipaddr(a, ip[0], ip[1], ip[2], ip[3]);
  return uip_ipaddr_cmp(uip_hostaddr, a);
}

uint8_t SharedParam0()
{
  uint8_t v = 0xEE;
  EXPECT_TRUE(SharedParamsReadByIndex(0U, &v));
  return v;
}

// main's start-up order on the Ethernet board, at time `start`.
void StartProgram(uint32_t start)
{
  fq::Reset();
  now_ms = start;
  SharedParamsInit();
  NetInit();
  (void)SharedParamsWriteByIndex(0U, 0U);
}

class ProgNet : public ::testing::Test {
 protected:
  void SetUp() override { StartProgram(0U); }

  // DHCP with the scripted server, then the host makes itself known by ARP.
  void Configure()
  {
    const Bytes discover = AwaitDhcp(1000);
    ASSERT_FALSE(discover.empty()) << "no DHCPDISCOVER";
    peer::DhcpReply offer;
    offer.xid = XidOf(discover);
    ASSERT_FALSE(Deliver(peer::DhcpFrame(peer::DhcpMessage(offer))));
    const Bytes request = AwaitDhcp(1000);
    ASSERT_FALSE(request.empty()) << "no DHCPREQUEST";
    peer::DhcpReply ack = offer;
    ack.type = 5;
    ASSERT_FALSE(Deliver(peer::DhcpFrame(peer::DhcpMessage(ack))));
    ASSERT_TRUE(HoldsAddress(peer::kBoardIp)) << "address from the DHCP server";
    ASSERT_FALSE(Deliver(peer::Arp(1, peer::kHostMac, peer::kHostIp, {}, peer::kBoardIp)));
    Sent();
  }

  Bytes Segment(uint8_t flags, const Bytes &data = {}) const
  {
    return peer::ToBoard(6, peer::Tcp(peer::kHostIp, peer::kBoardIp, kClientPort, 1000, seq_, rcv_, flags, data));
  }

  // SYN, the board's SYN-ACK, then the host's ACK (carrying `data` when given).
  bool Connect(const Bytes &data = {})
  {
    fq::link().rx.push_back(peer::ToBoard(
        6, peer::Tcp(peer::kHostIp, peer::kBoardIp, kClientPort, 1000, seq_, 0, peer::kSyn, {}, {2, 4, 0x05, 0xB4})));
    EXPECT_FALSE(Pass());
    const std::vector<Frame> synack = Sent();
    EXPECT_EQ(synack.size(), 1U);
    if (synack.size() != 1U) return false;
    EXPECT_EQ(synack[0].flags, peer::kSyn | peer::kAck);
    ++seq_;
    rcv_ = synack[0].seq + 1;
    const bool reset = Deliver(Segment(peer::kAck | (data.empty() ? 0 : peer::kPsh), data));
    seq_ += static_cast<uint32_t>(data.size());
    return reset;
  }

  // A data segment on the established connection; true when the program reset the chip.
  bool SendData(const Bytes &data)
  {
    const bool reset = Deliver(Segment(peer::kAck | peer::kPsh, data));
    seq_ += static_cast<uint32_t>(data.size());
    return reset;
  }

  uint32_t seq_ = 1000;
  uint32_t rcv_ = 0;
};

struct PayloadCase {
  std::string name;
  Bytes payload;
  bool resets;
};

class ProgNetPayload : public ProgNet, public ::testing::WithParamInterface<PayloadCase> {};

TEST_P(ProgNetPayload, OnlyConnectInModeZeroResetsIntoTheBootloader)
{
  const PayloadCase &c = GetParam();
  Configure();
  ASSERT_FALSE(Connect());
  EXPECT_TRUE(Sent().empty()) << "nothing sent after the handshake";
  const bool reset = SendData(c.payload);
  EXPECT_EQ(reset, c.resets);
  EXPECT_EQ(SharedParam0(), c.resets ? 1U : 0U) << "network start requested only with the reset";
  if (!reset) {
    // Acknowledged by the stack, never answered with data.
    const std::vector<Frame> frames = Sent();
    ASSERT_EQ(frames.size(), 1U);
    EXPECT_EQ(frames[0].flags & peer::kAck, peer::kAck);
    EXPECT_EQ(frames[0].ack, seq_);
    EXPECT_TRUE(frames[0].data.empty()) << peer::Hex(frames[0].data);
    EXPECT_FALSE(RunMs(2000)) << "nothing later resets the chip";
    for (const Frame &f : Sent()) EXPECT_TRUE(f.proto != 6 || f.data.empty()) << peer::Hex(f.data);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, ProgNetPayload,
    ::testing::Values(PayloadCase{"connect_mode_0", {0, 0, 0, 0, 0xFF, 0x00}, true},
                      PayloadCase{"header_bytes_not_looked_at", {0xDE, 0xAD, 0xBE, 0xEF, 0xFF, 0x00}, true},
                      PayloadCase{"longer_payload_starting_with_connect", {0, 0, 0, 0, 0xFF, 0x00, 0x00}, true},
                      PayloadCase{"connect_mode_1", {0, 0, 0, 0, 0xFF, 0x01}, false},
                      PayloadCase{"five_bytes_without_mode", {0, 0, 0, 0, 0xFF}, false},
                      PayloadCase{"header_only", {0, 0, 0, 0}, false},
                      PayloadCase{"connect_without_header", {0xFF, 0x00}, false},
                      PayloadCase{"get_status", {0, 0, 0, 0, 0xFD}, false}),
    [](const ::testing::TestParamInfo<PayloadCase> &info) { return info.param.name; });

TEST_F(ProgNet, ConnectInTheSegmentThatCompletesTheSetUpIsNotExamined)
{
  Configure();
  EXPECT_FALSE(Connect({0, 0, 0, 0, 0xFF, 0x00}));
  EXPECT_EQ(SharedParam0(), 0U);
  EXPECT_TRUE(SendData({0, 0, 0, 0, 0xFF, 0x00})) << "the next CONNECT is";
}

TEST_F(ProgNet, WithoutDhcpServerTheAddressStaysZeroAndTheClientRetries)
{
  EXPECT_FALSE(AwaitDhcp(1000).empty());
  EXPECT_FALSE(AwaitDhcp(10000).empty()) << "DHCPDISCOVER repeated";
  EXPECT_TRUE(HoldsAddress(peer::kAnyIp));
}

// The first periodic pass, which sends the first DHCPDISCOVER, is due 500 ms after NetInit
// also when the millisecond counter wraps in between.
TEST_F(ProgNet, PeriodicTimerAcrossTheCounterWrap)
{
  StartProgram(0xFFFFFF00U);
  EXPECT_TRUE(AwaitDhcp(499).empty()) << "periodic pass before its time";
  EXPECT_FALSE(AwaitDhcp(1).empty()) << "periodic pass at 500 ms";
  EXPECT_TRUE(AwaitDhcp(400).empty()) << "one pass per interval, not one per call";
}

// The other boards' test: CONNECT of exactly 2 bytes behind the header, any mode.
TEST(NetActivationRequest, ExactLengthTest)
{
  struct {
    Bytes payload;
    bool request;
  } cases[] = {{{0, 0, 0, 0, 0xFF, 0x00}, true},
               {{0, 0, 0, 0, 0xFF, 0x01}, true},
               {{0, 0, 0, 0, 0xFF, 0x00, 0x00}, false},
               {{0, 0, 0, 0, 0xFF}, false},
               {{0, 0, 0, 0, 0xFD, 0x00}, false}};
  for (const auto &c : cases) {
    EXPECT_EQ(NetActivationIsRequest(c.payload.data(), static_cast<uint32_t>(c.payload.size()),
                                     tNetConnectTest::kExactLength),
              c.request)
        << peer::Hex(c.payload);
  }
}

}  // namespace
