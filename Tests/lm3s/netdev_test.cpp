// The EK-LM3S6965 Ethernet glue over the register-level TI Ethernet driver and the
// controller's register model: bring-up, the MAC address, frames both ways through the
// FIFO layout, frames that do not fit, and the bounded link wait.
#include <gtest/gtest.h>

#include <vector>

#include "boot.h"
#include "fake_cop.h"
#include "test_clock.h"
#include "host_sim.h"
#include "netdev.h"
#include "reg_ethernet.h"
#include "ti_host.h"
#include "ti_hw.h"
#include "ti_sysctl.h"
#include "uip.h"
#include "uip_arp.h"

namespace {

using Frame = host::ti::EthernetModel::Frame;

Frame Numbered(std::size_t n)
{
  Frame f(n);
  for (std::size_t i = 0; i < n; ++i) f[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return f;
}

class Netdev : public ::testing::Test {
 protected:
  void SetUp() override
  {
    host::UnmapAll();
    host::ResetCore();
    host::ti::ResetPeripherals();
    SysCtlClockSet(0x01C00380U);  // the board's 50 MHz
    RestartClock();
    eth_ = &host::ti::Chip().eth;
    eth_->sink = [this](const Frame &f) { sent_.push_back(f); };
  }
  // A millisecond passes at every poll of the timer.
  static void RestartClock()
  {
    test_clock::Start(1U);
    fake_cop::Reset();
  }
  void Start()
  {
    netdev_init();
    netdev_init_mac();
  }
  host::ti::EthernetModel *eth_ = nullptr;
  std::vector<Frame> sent_;
};

TEST_F(Netdev, MacAddressFromProgrammedUserRegistersElseTheDefault)
{
  struct Case {
    kvr_int32u user0, user1;
    std::array<std::uint8_t, 6> mac;
  };
  const Case cases[] = {
      {0x00A0B0C0U, 0x00D0E0F0U, {0xC0, 0xB0, 0xA0, 0xF0, 0xE0, 0xD0}},
      {0xFFFFFFFFU, 0x00D0E0F0U, {0x08, 0x00, 0x27, 0x69, 0x5B, 0x45}},
      {0x00A0B0C0U, 0xFFFFFFFFU, {0x08, 0x00, 0x27, 0x69, 0x5B, 0x45}},
      {0xFFFFFFFFU, 0xFFFFFFFFU, {0x08, 0x00, 0x27, 0x69, 0x5B, 0x45}},
  };
  for (const Case &c : cases) {
    host::ti::Chip().sysctl.user0 = c.user0;
    host::ti::Chip().sysctl.user1 = c.user1;
    Start();
    unsigned char got[6];
    netdev_get_mac(got);
    const kvr_int32u ia0 = c.mac[0] | (c.mac[1] << 8) | (c.mac[2] << 16) | (kvr_int32u{c.mac[3]} << 24);
    const kvr_int32u ia1 = c.mac[4] | (c.mac[5] << 8);
    EXPECT_EQ(std::vector<std::uint8_t>(got, got + 6), std::vector<std::uint8_t>(c.mac.begin(), c.mac.end()));
    EXPECT_EQ(std::vector<std::uint8_t>(uip_ethaddr.addr, uip_ethaddr.addr + 6),
              std::vector<std::uint8_t>(c.mac.begin(), c.mac.end()));
    EXPECT_EQ(eth_->ia0, ia0);
    EXPECT_EQ(eth_->ia1, ia1);
  }
}

TEST_F(Netdev, BringUpMasksTheInterruptsAndEnablesBothDirections)
{
  Start();
  EXPECT_EQ(MemRead32(ti::SYSCTL_RCGC0 + 8U) & 0x50000000U, 0x50000000U);  // MAC and PHY clocked
  EXPECT_EQ(MemRead32(ti::ETH_BASE + ti::MAC_O_IM), 0U);
  EXPECT_EQ(MemRead32(ti::ETH_BASE + ti::MAC_O_TCTL), 0x17U);  // duplex, CRC, padding, enabled
  EXPECT_NE(MemRead32(ti::ETH_BASE + ti::MAC_O_RCTL) & ti::MAC_RCTL_RXEN, 0U);
  EXPECT_EQ(MemRead32(ti::ETH_BASE + ti::MAC_O_MDV), 10U);  // 50 MHz / 2 / 2.5 MHz
}

TEST_F(Netdev, LinkWaitEndsAfterFiveSecondsWithoutACable)
{
  eth_->link_up = false;
  Start();
  EXPECT_GE(test_clock::Now(), 5000U);
  EXPECT_LT(test_clock::Now(), 5100U);
  EXPECT_GE(fake_cop::calls, 2000);
  RestartClock();
  eth_->link_up = true;
  Start();
  EXPECT_LT(test_clock::Now(), 10U);
}

TEST_F(Netdev, FramesOfEveryLengthPassBothWaysUnchanged)
{
  Start();
  EXPECT_EQ(netdev_read(), 0U);
  for (std::size_t n : {14U, 60U, 61U, 62U, 63U, 64U, 333U, 1514U, 1602U}) {
    const Frame f = Numbered(n);
    eth_->Receive(f);
    ASSERT_EQ(netdev_read(), n);
    EXPECT_EQ(Frame(uip_buf, uip_buf + n), f) << n;
    EXPECT_EQ(netdev_read(), 0U);
    std::copy(f.begin(), f.end(), uip_buf);
    uip_len = static_cast<u16_t>(n);
    netdev_send();
    ASSERT_EQ(sent_.size(), 1U);
    Frame expect = f;
    if (expect.size() < 60) expect.resize(60, 0);  // the controller pads
    EXPECT_EQ(sent_[0], expect) << n;
    sent_.clear();
  }
}

TEST_F(Netdev, FrameLongerThanTheBufferIsDiscardedAndReceptionGoesOn)
{
  Start();
  std::fill(std::begin(uip_buf), std::end(uip_buf), 0xEE);
  eth_->Receive(Numbered(1603));
  eth_->Receive(Numbered(100));
  // The long frame is read out of the FIFO and dropped; uip_buf keeps what it held.
  EXPECT_EQ(netdev_read(), 0U);
  EXPECT_EQ(uip_buf[0], 0xEE);
  EXPECT_EQ(netdev_read(), 100U);
  EXPECT_EQ(Frame(uip_buf, uip_buf + 100), Numbered(100));
}

TEST_F(Netdev, FramesThatArriveTogetherAreAllReadThoughTheFlagIsCleared)
{
  Start();
  for (std::size_t n : {60U, 70U, 80U}) eth_->Receive(Numbered(n));
  for (std::size_t n : {60U, 70U, 80U}) EXPECT_EQ(netdev_read(), n);
  EXPECT_EQ(netdev_read(), 0U);
}

}  // namespace

// The stack is linked for its buffer and address; its call-backs are not reached here.
void NetApp(void) {}
void dhcpc_appcall(void) {}
