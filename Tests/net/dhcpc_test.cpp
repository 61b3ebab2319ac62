// The DHCP client against a scripted server: its timing, what it sends, and the replies it
// must not take.
#include <gtest/gtest.h>

#include "dhcpc.h"
#include "net_harness.h"
#include "test_clock.h"
#include "uip.h"

namespace {

using nt::Bytes;

// Each test starts on a freshly booted board whose network runs but which has no address yet.
// Messages appends the frames it counts to msgs, so msgs[i] belongs to entry i of the result only
// for the first call in a test.
class Dhcp : public ::testing::Test {
 protected:
  void SetUp() override
  {
    nt::Boot();
    nt::StartNetwork();
  }
  // Milliseconds from now to each of the next `n` client messages, and their types.
  std::vector<std::pair<std::uint32_t, std::uint8_t>> Messages(int n, std::uint32_t limit_ms)
  {
    // The first gap counts from the call, the later ones from the message before. Frames are
    // collected before time moves, so a message already waiting is reported with gap 0. When the
    // limit passes first, fewer than n entries come back, which is why callers check the size.
    std::vector<std::pair<std::uint32_t, std::uint8_t>> out;
    std::uint32_t last = test_clock::Now();
    for (std::uint32_t t = 0; t <= limit_ms; ++t) {
      for (const auto &f : nt::SentOf(17)) {
        // The options start at offset 240 and the client puts the message type first: code at 240,
        // length at 241, value at 242. A message shorter than 243 bytes has no type to read.
        if (f.dport != 67 || f.data.size() < 243) continue;
        out.emplace_back(test_clock::Now() - last, f.data[242]);
        last = test_clock::Now();
        msgs.push_back(f);
      }
      if (static_cast<int>(out.size()) >= n) break;
      nt::Run(1);
    }
    return out;
  }
  Bytes Discover()
  {
    // The first discover is due 500 ms after the start, so 1000 ms leaves room for it.
    const Bytes d = nt::AwaitDhcp(1000);
    EXPECT_FALSE(d.empty());
    return d;
  }
  // A fresh start up to the first discover, and an offer that answers it.
  peer::DhcpReply Restart()
  {
    // Booting again drops what the previous case left in the client, so one test can run many
    // offers, each against a client that has just sent its first discover.
    nt::Boot();
    nt::StartNetwork();
    peer::DhcpReply offer;
    offer.xid = nt::XidOf(Discover());
    return offer;
  }
  std::vector<nt::Frame> msgs;
};

TEST_F(Dhcp, DiscoverIsTheSpecifiedMessage)
{
  const auto all = Messages(1, 1000);
  ASSERT_EQ(all.size(), 1U);
  EXPECT_EQ(all[0].first, 500U);  // the first UDP periodic call
  const nt::Frame &f = msgs[0];
  EXPECT_EQ(f.dst, peer::kBroadcastMac);
  EXPECT_EQ(f.ip_src, peer::kAnyIp);
  EXPECT_EQ(f.ip_dst, peer::kBroadcastIp);
  EXPECT_EQ(f.sport, 68);
  // 240 bytes up to and including the magic cookie, then 3 for the type, 5 for the parameter list
  // and 1 for the end option.
  ASSERT_EQ(f.data.size(), 249U);
  EXPECT_EQ(peer::Hex(Bytes(f.data.begin(), f.data.begin() + 4)), "01 01 06 00");
  // The broadcast flag: a client without an address asks the server to broadcast its replies.
  EXPECT_EQ(peer::Hex(Bytes(f.data.begin() + 10, f.data.begin() + 12)), "80 00");
  EXPECT_EQ(peer::Hex(Bytes(f.data.begin() + 28, f.data.begin() + 34)), "08 00 27 69 5B 45");
  EXPECT_EQ(peer::Hex(Bytes(f.data.begin() + 236, f.data.end())), "63 82 53 63 35 01 01 37 03 01 03 06 FF");
}

TEST_F(Dhcp, DiscoverBacksOffFromOneTo64Seconds)
{
  const auto all = Messages(10, 600000);
  std::vector<std::uint32_t> gaps;
  // Ten messages give nine gaps; entry 0 is the time from the start to the first discover, not a
  // back-off.
  for (std::size_t i = 1; i < all.size(); ++i) gaps.push_back(all[i].first);
  EXPECT_EQ(gaps, (std::vector<std::uint32_t>{1000, 2000, 4000, 8000, 16000, 32000, 64000, 64000, 64000}));
}

TEST_F(Dhcp, ElevenRequestsThenDiscoveryAgain)
{
  const Bytes d = Discover();
  peer::DhcpReply offer;
  offer.xid = nt::XidOf(d);
  nt::Deliver(peer::DhcpFrame(peer::DhcpMessage(offer)));
  // Deliver has already run the pass that sends the first request, so it is entry 0. The ten gaps
  // up to the eleventh request add up to 55 s, well inside the limit.
  const auto all = Messages(12, 200000);
  ASSERT_EQ(all.size(), 12U);
  std::vector<std::uint32_t> gaps;
  for (std::size_t i = 0; i < 11; ++i) {
    EXPECT_EQ(all[i].second, 3) << i;
    if (i > 0) gaps.push_back(all[i].first);
  }
  // The first request goes out in the offer's pass, the others 1 to 10 s apart; the last
  // one waits 11 s, and the next periodic call starts over with a discovery.
  EXPECT_EQ(gaps, (std::vector<std::uint32_t>{1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000}));
  EXPECT_EQ(all[11].second, 1);
  EXPECT_EQ(all[11].first, 11500U);
}

TEST_F(Dhcp, RequestCarriesTheOfferedAddressAndServer)
{
  const Bytes d = Discover();
  peer::DhcpReply offer;
  offer.xid = nt::XidOf(d);
  offer.server = {192, 0, 2, 200};
  nt::Deliver(peer::DhcpFrame(peer::DhcpMessage(offer), peer::kBoardIp));  // unicast offer
  const Bytes r = nt::AwaitDhcp(5);
  // Seven bytes more than a discover: 240, then 3 for the type, 6 each for server and requested
  // address, and 1 for the end.
  ASSERT_EQ(r.size(), 256U);
  EXPECT_EQ(peer::Hex(Bytes(r.begin() + 240, r.end())), "35 01 03 36 04 C0 00 02 C8 32 04 C0 00 02 0A FF");
}

TEST_F(Dhcp, RenewalDelayIsHalfTheLease)
{
  struct Case {
    std::optional<std::uint32_t> lease;
    clock_time_t renew_ms;
  };
  // The delay is half the lease in whole seconds, then in milliseconds: 3600 gives 1800 * 1000,
  // and 1 gives 0, not 500. 4294966 gives 2147483000, just below the largest positive 32-bit
  // value; 4294968 would give 2147484000, so the limit 0x7FFFFFFF is expected instead. Without a
  // lease option the delay is 0.
  const Case cases[] = {
      {3600, 1800000}, {0xFFFFFFFFU, 0x7FFFFFFF}, {4294968, 0x7FFFFFFF},
      {4294966, 2147483000}, {1, 0}, {std::nullopt, 0}};
  for (const Case &c : cases) {
    peer::DhcpReply offer = Restart();
    offer.lease = c.lease;
    nt::Deliver(peer::DhcpFrame(peer::DhcpMessage(offer)));
    // The client has to send its request before an acknowledgement means anything to it; this also
    // takes the request out of the sent frames.
    ASSERT_FALSE(nt::AwaitDhcp(5).empty());
    peer::DhcpReply ack = offer;
    ack.type = 5;
    nt::Deliver(peer::DhcpFrame(peer::DhcpMessage(ack)));
    EXPECT_EQ(dhcpc_host_state()->state, DHCPC_STATE_CONFIG_RECEIVED);
    EXPECT_EQ(dhcpc_host_state()->ticks, c.renew_ms) << (c.lease ? *c.lease : 0);
  }
}

TEST_F(Dhcp, RenewalClearsTheAddressAndRequestsAgain)
{
  nt::Configure(20);  // renew after 10 s
  EXPECT_EQ(uip_hostaddr[0], HTONS(0xC000));
  nt::Run(9000);
  // With 0 ms no time passes: this only looks through what was sent during the 9 s.
  EXPECT_TRUE(nt::AwaitDhcp(0).empty());
  const auto all = Messages(1, 2000);
  ASSERT_EQ(all.size(), 1U);
  EXPECT_EQ(all[0].second, 3);
  EXPECT_EQ(msgs[0].ip_src, peer::kAnyIp);
  EXPECT_EQ(uip_hostaddr[0], 0);
  EXPECT_EQ(uip_hostaddr[1], 0);
  // An acknowledgement configures the address again.
  peer::DhcpReply ack;
  ack.type = 5;
  ack.xid = nt::XidOf(msgs[0].data);
  // Sent to the board's address although uip_hostaddr is zero at this moment; the client must
  // still receive it.
  nt::Deliver(peer::DhcpFrame(peer::DhcpMessage(ack), peer::kBoardIp));
  EXPECT_EQ(dhcpc_host_state()->state, DHCPC_STATE_CONFIG_RECEIVED);
  EXPECT_EQ(uip_hostaddr[1], HTONS(0x020A));
}

// Replies the client must not take for an offer, and odd ones it takes.
TEST_F(Dhcp, MalformedAndForeignOffers)
{
  struct Case {
    const char *what;
    std::function<Bytes(peer::DhcpReply)> make;  // the whole Ethernet frame
    bool taken;
  };
  auto frame = [](const peer::DhcpReply &r) { return peer::DhcpFrame(peer::DhcpMessage(r)); };
  // The message is shortened before it is wrapped, so the UDP and IP lengths and checksums agree
  // with the short datagram and only the DHCP content is incomplete.
  auto cut = [](peer::DhcpReply r, std::size_t n) {
    Bytes m = peer::DhcpMessage(r);
    m.resize(n);
    return peer::DhcpFrame(m);
  };
  const Case cases[] = {
      {"plain offer", [&](peer::DhcpReply r) { return frame(r); }, true},
      {"other transaction", [&](peer::DhcpReply r) { r.xid ^= 1; return frame(r); }, false},
      {"other client", [&](peer::DhcpReply r) { r.chaddr[5] ^= 1; return frame(r); }, false},
      {"a request, not a reply", [&](peer::DhcpReply r) { r.op = 1; return frame(r); }, false},
      {"an acknowledgement", [&](peer::DhcpReply r) { r.type = 5; return frame(r); }, false},
      {"no end option", [&](peer::DhcpReply r) { r.end = false; return frame(r); }, true},
      {"cut inside the fixed fields", [&](peer::DhcpReply r) { return cut(r, 100); }, false},
      {"cut before the options", [&](peer::DhcpReply r) { return cut(r, 239); }, false},
      {"nothing but fixed fields", [&](peer::DhcpReply r) { return cut(r, 240); }, false},
      {"cut inside the type option", [&](peer::DhcpReply r) { return cut(r, 242); }, false},
      {"empty datagram", [&](peer::DhcpReply r) { return cut(r, 0); }, false},
      {"pads before the type", [&](peer::DhcpReply r) {
         Bytes m = peer::DhcpMessage(r);
         // Offset 240 is the first option, so the type option moves to 243 and can only be found
         // by skipping the pads.
         m.insert(m.begin() + 240, {0, 0, 0});
         return peer::DhcpFrame(m);
       }, true},
      {"type option of length 0", [&](peer::DhcpReply r) {
         Bytes m = peer::DhcpMessage(r);
         m[241] = 0;
         // The value byte goes too, so the options after it still parse; the message just never
         // states its type.
         m.erase(m.begin() + 242);
         return peer::DhcpFrame(m);
       }, false},
      {"option length past the end", [&](peer::DhcpReply r) {
         Bytes m = peer::DhcpMessage(r);
         m.resize(243);
         // Option 54 claims 200 bytes where 2 follow. The type stands before it, so the offer
         // still counts.
         m.insert(m.end(), {54, 200, 1, 2});
         return peer::DhcpFrame(m);
       }, true},
      {"UDP length beyond the IP packet", [&](peer::DhcpReply r) {
         Bytes f = frame(r);
         // High byte of the UDP length, behind 14 Ethernet and 20 IP bytes: the length becomes at
         // least 0x0F00 = 3840.
         f[14 + 20 + 4] = 0x0F;
         return f;
       }, false},
      {"IP length beyond the frame", [&](peer::DhcpReply r) {
         Bytes f = frame(r);
         f.resize(f.size() - 10);
         return f;
       }, false},
  };
  for (const Case &c : cases) {
    nt::Deliver(c.make(Restart()));
    // The next discover is a second away, so a message within 5 ms can only answer the offer.
    const Bytes next = nt::AwaitDhcp(5);
    EXPECT_EQ(!next.empty() && next[242] == 3, c.taken) << c.what;
    // Not taken: the client waits for its time-out and discovers again.
    if (!c.taken) { EXPECT_EQ(dhcpc_host_state()->state, DHCPC_STATE_DISCOVERING) << c.what; }
  }
}

TEST_F(Dhcp, NothingBeyondTheDatagramIsRead)
{
  const Bytes d = Discover();
  peer::DhcpReply offer;
  offer.xid = nt::XidOf(d);
  offer.end = false;
  Bytes m = peer::DhcpMessage(offer);
  m.resize(243);  // just the message type
  Bytes f = peer::DhcpFrame(m);
  // Bytes behind the UDP datagram that would be a server identifier if they were read.
  f.insert(f.end(), {54, 4, 9, 9, 9, 9, 255});
  nt::Deliver(f);
  const Bytes r = nt::AwaitDhcp(5);
  ASSERT_EQ(r.size(), 256U);
  // Bytes 243 to 248 of a request are its server identifier option. Zeros show that neither the
  // trailing bytes nor an older value got in.
  EXPECT_EQ(peer::Hex(Bytes(r.begin() + 243, r.begin() + 249)), "36 04 00 00 00 00");
}

TEST_F(Dhcp, AddressOptionsShorterThanFourBytesAreNotUsed)
{
  Bytes m = peer::DhcpMessage(Restart());
  m.resize(243);
  // A server identifier of 2 bytes, then a well-formed mask and the end option: the short option
  // is passed over and the offer still taken.
  m.insert(m.end(), {54, 2, 7, 7, 1, 4, 255, 255, 255, 0, 255});
  nt::Deliver(peer::DhcpFrame(m));
  const Bytes r = nt::AwaitDhcp(5);
  ASSERT_EQ(r.size(), 256U);
  EXPECT_EQ(peer::Hex(Bytes(r.begin() + 243, r.begin() + 249)), "36 04 00 00 00 00");
}

}  // namespace
