// The UDP CAN channel of the board runners: the SocketCAN record layout, malformed
// datagrams refused without losing the frames behind them, and a bootloader's CAN
// transport answering a request that came in over UDP.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "boot.h"
#include "can_frames.h"
#include "can_udp.h"
#include "fake_cop.h"
#include "test_clock.h"
#include "host_rcc_clocks.h"
#include "reg_family.h"

namespace {

using host::CanUdpFrame;


// Each frame goes through the encoder, is checked byte by byte, then goes back through the
// decoder, so an error made the same way in both directions still shows up.
TEST(CanUdpRecord, LayoutOfStandardExtendedAndRemoteFrames)
{
  struct Case {
    CanUdpFrame frame;
    kvr_int32u id_word;
  };
  // The upper bits of the word carry the frame type: bit 31 marks an extended identifier, bit 30 a
  // remote frame. So remote 0x7E1 becomes 0x40000000 | 0x7E1 = 0x400007E1, and the largest 29-bit
  // identifier becomes 0x9FFFFFFF.
  const Case cases[] = {
    {Frame(0x667U, false, 2, {0xFF, 0x00}), 0x00000667U},
    {Frame(0x667U, true, 8, {1, 2, 3, 4, 5, 6, 7, 8}), 0x80000667U},
    {Frame(0x1FFFFFFFU, true, 0), 0x9FFFFFFFU},
    {Frame(0x7E1U, false, 1, {0xFF}, true), 0x400007E1U},
  };
  for (const Case &c : cases) {
    const auto r = host::EncodeCanRecord(c.frame);
    kvr_int32u id;
    std::memcpy(&id, r.data(), 4);
    EXPECT_EQ(id, c.id_word);
    EXPECT_EQ(r[4], c.frame.dlc);
    // The OR is zero only if all three bytes between the DLC and the data are zero.
    EXPECT_EQ(r[5] | r[6] | r[7], 0);
    EXPECT_TRUE(std::equal(c.frame.data.begin(), c.frame.data.end(), r.begin() + 8));
    CanUdpFrame back;
    ASSERT_TRUE(host::DecodeCanRecord(r.data(), r.size(), &back));
    EXPECT_EQ(back.id, c.frame.id);
    EXPECT_EQ(back.ext, c.frame.ext);
    EXPECT_EQ(back.rtr, c.frame.rtr);
    EXPECT_EQ(back.dlc, c.frame.dlc);
    EXPECT_EQ(back.data, c.frame.data);
  }
}

TEST(CanUdpRecord, MalformedRecordsRefused)
{
  // Every bad record below starts as a copy of this valid one and gets a single defect, so a
  // refusal can be pinned to that defect.
  auto good = host::EncodeCanRecord(Frame(0x667U, false, 2));
  CanUdpFrame f;
  EXPECT_FALSE(host::DecodeCanRecord(good.data(), 15, &f));   // short
  auto err = good;
  err[3] |= 0x20U;  // error frame flag
  EXPECT_FALSE(host::DecodeCanRecord(err.data(), err.size(), &f));
  auto dlc = good;
  dlc[4] = 9;
  EXPECT_FALSE(host::DecodeCanRecord(dlc.data(), dlc.size(), &f));
  auto big_std = good;
  // The low byte stays 0x67, so the identifier becomes 0x867, above the 11-bit limit of 0x7FF.
  big_std[1] = 0x08;  // 0x867 without the extended flag
  EXPECT_FALSE(host::DecodeCanRecord(big_std.data(), big_std.size(), &f));
}

// A plain UDP socket on 127.0.0.1 standing for the host tool on the other side.
class Peer {
 public:
  explicit Peer(std::uint16_t port)
  {
    // Non-blocking, so that a missing answer makes Recv return -1 at once instead of hanging the
    // test.
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in a = Addr(port);
    // A failed bind is only recorded here; Channel reads it through ok() and moves on to another
    // port pair.
    ok_ = ::bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
  }
  ~Peer() { ::close(fd_); }
  bool ok() const { return ok_; }
  void SendTo(std::uint16_t port, const void *data, std::size_t n)
  {
    sockaddr_in a = Addr(port);
    // On failure ASSERT_EQ leaves only this helper, not the test that called it.
    ASSERT_EQ(::sendto(fd_, data, n, 0, reinterpret_cast<sockaddr *>(&a), sizeof a), static_cast<ssize_t>(n));
  }
  ssize_t Recv(kvr_int8u *buf, std::size_t n) { return ::recv(fd_, buf, n, 0); }

 private:
  static sockaddr_in Addr(std::uint16_t port)
  {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  int fd_ = -1;
  bool ok_ = false;
};

// A link on a free port P with the peer on P + 1.
struct Channel {
  host::CanUdpLink link;
  std::unique_ptr<Peer> peer;
  std::uint16_t port = 0;
  Channel()
  {
    // Ports are tried in pairs, 47600 with 47601, then 47602 with 47603. A candidate that finds no
    // matching link is destroyed, which frees its port. If no pair is free, port stays 0, which
    // the tests must check before using peer.
    for (std::uint16_t p = 47600; p < 48600 && port == 0; p += 2) {
      std::string error;
      auto candidate = std::make_unique<Peer>(static_cast<std::uint16_t>(p + 1));
      if (!candidate->ok()) continue;
      if (link.Open(p, &error)) {
        peer = std::move(candidate);
        port = p;
      }
    }
  }
};

TEST(CanUdpLink, MalformedDatagramsCountedAndFollowingFrameReceived)
{
  Channel ch;
  ASSERT_NE(ch.port, 0) << "no free UDP port pair";
  const kvr_int8u junk[5] = {1, 2, 3, 4, 5};
  // The bad datagram is queued first, so the single Receive below has to step over it to reach the
  // valid frame.
  ch.peer->SendTo(ch.port, junk, sizeof junk);
  const auto good = host::EncodeCanRecord(Frame(0x667U, false, 2, {0xFF, 0x00}));
  ch.peer->SendTo(ch.port, good.data(), good.size());
  CanUdpFrame f;
  ASSERT_TRUE(ch.link.Receive(&f));
  EXPECT_EQ(f.id, 0x667U);
  EXPECT_EQ(f.dlc, 2U);
  EXPECT_EQ(ch.link.Rejected(), 1);
  EXPECT_FALSE(ch.link.Receive(&f));
}

TEST(CanUdpLink, PortWithoutRoomForItsPeerRefused)
{
  host::CanUdpLink link;
  std::string error;
  // The peer would need port 65536, which does not fit in 16 bits.
  EXPECT_FALSE(link.Open(0xFFFFU, &error));
  EXPECT_NE(error.find("65535"), std::string::npos);
}

TEST(CanUdpLink, TransportAnswersARequestFromOutside)
{
  Channel ch;
  ASSERT_NE(ch.port, 0) << "no free UDP port pair";
  host::stm32::ResetBxCanRegs();
  host::stm32::InstallFamilyBxCan(CAN1_BASE);
  fake_cop::Reset();
  test_clock::Start();
  // Must be set before CanInit, which takes the bit timing from this clock on families whose CAN
  // clock is PCLK1.
  host::stm32::Clocks().PCLK1_Frequency = 42000000U;
  CanInit();
  host::stm32::ConnectBxCan(CAN1_BASE, &ch.link);

  // A frame for someone else, then the request.
  const auto other = host::EncodeCanRecord(Frame(0x123U, false, 2, {0xFF, 0x00}));
  const auto request = host::EncodeCanRecord(Frame(0x667U, false, 2, {0xFF, 0x00}));
  ch.peer->SendTo(ch.port, other.data(), other.size());
  ch.peer->SendTo(ch.port, request.data(), request.size());
  static kvr_int8u data[8];
  kvr_int8u len = 0U;
  bool got = false;
  // A poll that consumes the foreign frame delivers nothing, so one call may not be enough; the
  // limit of four keeps a lost request from looping forever.
  for (int i = 0; i < 4 && !got; i++) got = CanReceivePacket(data, &len) == KVR_TRUE;
  ASSERT_TRUE(got);
  EXPECT_EQ(len, 2U);
  EXPECT_EQ(data[0], 0xFFU);

  static kvr_int8u response[3] = {0xFF, 0x10, 0x20};
  CanTransmitPacket(response, 3U);
  kvr_int8u rec[32];
  // The buffer is twice the record size, so an oversized datagram would be seen as a count above
  // 16 rather than cut to fit.
  ASSERT_EQ(ch.peer->Recv(rec, sizeof rec), 16);
  CanUdpFrame out;
  ASSERT_TRUE(host::DecodeCanRecord(rec, 16, &out));
  EXPECT_EQ(out.id, 0x7E1U);
  EXPECT_FALSE(out.ext);
  EXPECT_EQ(out.dlc, 3U);
  EXPECT_EQ(out.data[1], 0x10U);
}

}  // namespace
