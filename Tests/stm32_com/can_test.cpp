// The STM32 CAN transport of one family on the chip's HAL CAN code against the bxCAN register
// model: bit timing from the family's CAN clock, the acceptance filter, which frames are
// requests, and the bounded transmit wait with and without an acknowledging node.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "boot.h"
#include "can_frames.h"
#include "fake_cop.h"
#include "test_clock.h"
#include "host_rcc_clocks.h"
#include "host_sim.h"
#include "reg_family.h"

namespace {

using Bytes = std::vector<kvr_int8u>;
using host::stm32::BxCan;
using host::stm32::BxCanRegs;
using host::stm32::CanFrame;
using namespace stm32;

constexpr bool kExtended = (((kvr_int32u)BOOT_COM_CAN_RX_MSG_ID) & 0x80000000U) != 0U;
constexpr kvr_int32u kRxId = ((kvr_int32u)BOOT_COM_CAN_RX_MSG_ID) & 0x7FFFFFFFU;
constexpr kvr_int32u kTxId = ((kvr_int32u)BOOT_COM_CAN_TX_MSG_ID) & 0x7FFFFFFFU;

BxCanRegs &Bus() { return BxCan(KVR_TEST_CAN_BASE); }
// CAN1's model: the filter banks of both controllers.
BxCanRegs &Filters() { return BxCan(CAN1_BASE); }

// Fresh controllers in their reset state.
void InstallControllers()
{
  host::stm32::ResetBxCanRegs();
  host::stm32::InstallFamilyBxCan(KVR_TEST_CAN_BASE);
}

// The request buffer with guard bytes behind the transport's 8.
kvr_int8u request[8 + 8];

// One poll; the length, or -1 when nothing was delivered.
int Poll()
{
  std::memset(request, 0xEE, sizeof request);
#if (BOOT_CORE_VERSION_1_4_0 > 0)
  const kvr_bool r = CanReceivePacket(request);
  int n = 0;
  while (n < 8 && request[n] != 0xEE) n++;  // the older interface reports no length
#else
  kvr_int8u len = 0xEEU;
  const kvr_bool r = CanReceivePacket(request, &len);
  const int n = len;
#endif
  EXPECT_TRUE(r == KVR_TRUE || r == KVR_FALSE);
  for (std::size_t i = 8; i < sizeof request; i++) EXPECT_EQ(request[i], 0xEEU);
  return (r == KVR_TRUE) ? n : -1;
}

class Stm32Can : public ::testing::Test {
 protected:
  void SetUp() override
  {
    InstallControllers();
    fake_cop::Reset();
    test_clock::Start();
    host::stm32::Clocks() = {};
    host::stm32::Clocks().PCLK1_Frequency = KVR_TEST_CAN_PCLK1_HZ;
    CanInit();
  }
};

struct ClockCase {
  kvr_int32u pclk1_hz;
  kvr_int32u prescaler;
  kvr_int32u tseg1, tseg2;
};

// The clocks of this family's boards; on the port with a fixed CAN clock PCLK1 is not asked.
TEST_F(Stm32Can, BitTimingFromTheFamilysCanClock)
{
  for (const ClockCase &c : std::vector<ClockCase>{KVR_TEST_CAN_CLOCKS}) {
    InstallControllers();
    host::stm32::Clocks().PCLK1_Frequency = c.pclk1_hz;
    CanInit();
    const kvr_int32u btr = Bus().btr;
    EXPECT_EQ((btr & CAN_BTR_BRP) + 1U, c.prescaler) << c.pclk1_hz;
    EXPECT_EQ((btr >> CAN_BTR_TS1_SHIFT) & 0xFU, c.tseg1 - 1U) << c.pclk1_hz;
    EXPECT_EQ((btr >> CAN_BTR_TS2_SHIFT) & 0x7U, c.tseg2 - 1U) << c.pclk1_hz;
    EXPECT_EQ((btr >> CAN_BTR_SJW_SHIFT) & 0x3U, 0U);              // one quantum
    EXPECT_EQ(btr & (CAN_BTR_LBKM | CAN_BTR_SILM), 0U);            // normal mode
    EXPECT_EQ((Bus().mcr & CAN_MCR_NART) == 0U, KVR_TEST_CAN_RETRANSMISSION != 0);
    EXPECT_EQ(Bus().mcr & (CAN_MCR_TTCM | CAN_MCR_ABOM | CAN_MCR_AWUM | CAN_MCR_RFLM | CAN_MCR_TXFP), 0U);
    EXPECT_TRUE(Bus().Started());
  }
}

#if (KVR_TEST_CAN_FIXED_CLOCK == 0)
TEST_F(Stm32Can, ClockWithoutExactTimingReachesAssertion)
{
  InstallControllers();
  host::stm32::Clocks().PCLK1_Frequency = 1000000U;
  EXPECT_THROW(CanInit(), host::AssertionFailed);
  // The controller was never touched.
  EXPECT_EQ(Bus().mcr, CAN_MCR_RESET_VALUE);
  EXPECT_EQ(Bus().btr, CAN_BTR_RESET_VALUE);
}
#endif

TEST_F(Stm32Can, FilterComparesIdentifierAndTypeNotRtr)
{
  // One bank set up and active: this board's, 32-bit identifier and mask for FIFO 0.
  const BxCanRegs &f = Filters();
  const kvr_int32u bank = KVR_TEST_CAN_BANK;
  ASSERT_EQ(f.fa1r, 1U << bank);
  const kvr_int32u id = f.bank[bank][0];
  const kvr_int32u mask = f.bank[bank][1];
  if (kExtended) {
    EXPECT_EQ(id, (kRxId << 3) | 0x4U);
    EXPECT_EQ(mask, 0xFFFFFFFCU);
  } else {
    EXPECT_EQ(id, kRxId << 21);
    EXPECT_EQ(mask, 0xFFE00004U);
  }
  EXPECT_EQ((f.fmr & CAN_FMR_CAN2SB) >> CAN_FMR_CAN2SB_SHIFT, 14U);
  EXPECT_EQ((f.ffa1r >> bank) & 1U, 0U);  // FIFO 0
  EXPECT_EQ((f.fm1r >> bank) & 1U, 0U);   // identifier and mask
  EXPECT_EQ((f.fs1r >> bank) & 1U, 1U);   // 32-bit
  EXPECT_EQ(f.fmr & CAN_FMR_FINIT, 0U);   // filters back in use
}

struct BusCase {
  const char *what;
  CanFrame frame;
  int delivered_len;  // -1: not delivered
};

TEST_F(Stm32Can, OnlyDataFramesWithTheRequestIdentifierAndTypeAreRequests)
{
  const Bytes cmd{0xFF, 0x00, 3, 4, 5, 6, 7, 8};
  constexpr int kFull = (BOOT_COM_CAN_RX_MAX_DATA >= 8) ? 8 : -1;  // fits the request buffer
  const std::vector<BusCase> cases = {
    {"request, DLC 2", Frame(kRxId, kExtended, 2, cmd), 2},
    {"request, DLC 8", Frame(kRxId, kExtended, 8, cmd), kFull},
    {"request, DLC 12 counts as 8", Frame(kRxId, kExtended, 12, cmd), kFull},
    {"other identifier type", Frame(kRxId, !kExtended, 2, cmd), -1},
    {"response identifier", Frame(kTxId, kExtended, 2, cmd), -1},
    {"neighbouring identifier", Frame(kRxId + 1U, kExtended, 2, cmd), -1},
    {"remote frame", Frame(kRxId, kExtended, 2, cmd, true), -1},
    {"empty data frame", Frame(kRxId, kExtended, 0, cmd), -1},
  };
  for (const BusCase &c : cases) {
    // Through the filter, and straight into the FIFO as if another bank had let it in.
    Bus().BusFrame(c.frame);
    const int through_filter = Poll();
    EXPECT_EQ(through_filter, c.delivered_len) << c.what << " (filter)";
    if (through_filter > 0) {
      EXPECT_TRUE(std::equal(cmd.begin(), cmd.begin() + through_filter, request)) << c.what;
    }
    Bus().PushFifo0(c.frame);
    EXPECT_EQ(Poll(), c.delivered_len) << c.what << " (driver)";
    EXPECT_TRUE(Bus().Fifo0().empty()) << c.what << ": every frame is taken out";
  }
}

#if (BOOT_COM_CAN_RX_MAX_DATA < 8)
TEST_F(Stm32Can, FrameLongerThanTheRequestBufferIsNotDelivered)
{
  // The core's request buffer holds BOOT_COM_CAN_RX_MAX_DATA bytes; the guard behind it
  // starts there too.
  const Bytes cmd{0xF5, 1, 2, 3, 4, 5, 6, 7};
  for (kvr_int8u dlc = 1; dlc <= 8; dlc++) {
    Bus().PushFifo0(Frame(kRxId, kExtended, dlc, cmd));
    std::memset(request, 0xEE, sizeof request);
#if (BOOT_CORE_VERSION_1_4_0 > 0)
    const kvr_bool r = CanReceivePacket(request);
#else
    kvr_int8u len = 0U;
    const kvr_bool r = CanReceivePacket(request, &len);
#endif
    EXPECT_EQ(r, (dlc <= BOOT_COM_CAN_RX_MAX_DATA) ? KVR_TRUE : KVR_FALSE) << int(dlc);
    for (std::size_t i = BOOT_COM_CAN_RX_MAX_DATA; i < sizeof request; i++) EXPECT_EQ(request[i], 0xEEU) << int(dlc);
  }
}
#endif

TEST_F(Stm32Can, FrameWithAnotherIdentifierConsumedAndNextOneDelivered)
{
  Bus().PushFifo0(Frame(0x123U, kExtended, 2, {1, 2}));
  Bus().PushFifo0(Frame(kRxId, kExtended, 2, {0xFF, 0x00}));
  EXPECT_EQ(Poll(), -1);
  EXPECT_EQ(Poll(), 2);
  EXPECT_EQ(request[0], 0xFFU);
  EXPECT_EQ(Poll(), -1);
}

TEST_F(Stm32Can, TransmitSendsOneFrameWithLengthAsDlc)
{
  static kvr_int8u response[8] = {0xFF, 1, 2, 3, 4, 5, 6, 7};
  CanTransmitPacket(response, 8U);
  ASSERT_EQ(Bus().sent.size(), 1U);
  const CanFrame &f = Bus().sent[0];
  EXPECT_EQ(f.id, kTxId);
  EXPECT_EQ(f.ext, kExtended);
  EXPECT_FALSE(f.rtr);
  EXPECT_EQ(f.dlc, 8U);
  EXPECT_TRUE(std::equal(response, response + 8, f.data.begin()));
  EXPECT_EQ(test_clock::Now(), 0U);
}

TEST_F(Stm32Can, ResponseLongerThanAFrameReachesAssertion)
{
  static kvr_int8u response[9] = {0xFF, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_THROW(CanTransmitPacket(response, BOOT_COM_CAN_TX_MAX_DATA + 1U), host::AssertionFailed);
  EXPECT_TRUE(Bus().sent.empty());
}

TEST_F(Stm32Can, ShortResponseIsNotReadPastItsEnd)
{
  // A two-byte object: the driver must not let the HAL read eight bytes from it.
  static kvr_int8u response[2] = {0xFF, 0x00};
  CanTransmitPacket(response, 2U);
  ASSERT_EQ(Bus().sent.size(), 1U);
  EXPECT_EQ(Bus().sent[0].dlc, 2U);
  EXPECT_EQ(Bus().sent[0].data[0], 0xFFU);
}

TEST_F(Stm32Can, TransmitWaitWithoutAcknowledgement)
{
  static kvr_int8u response[1] = {0xFF};
  Bus().ack = false;
  test_clock::AdvancePerRead(1U);
  CanTransmitPacket(response, 1U);
  if (KVR_TEST_CAN_RETRANSMISSION) {
    // The controller keeps retrying: the wait runs its 50 ms, serving the watchdog.
    EXPECT_GE(test_clock::Now(), 50U);
    EXPECT_LE(test_clock::Now(), 54U);
    EXPECT_GE(fake_cop::calls, 50);
    EXPECT_TRUE(Bus().pending[0]);
    Bus().AckArrives();
    EXPECT_EQ(Bus().sent.size(), 1U);
  } else {
    // A single attempt empties the mailbox and ends the wait at once.
    EXPECT_LE(test_clock::Now(), 2U);
    EXPECT_EQ(Bus().failed.size(), 1U);
    EXPECT_FALSE(Bus().pending[0]);
  }
}

#if (KVR_TEST_CAN_RETRANSMISSION > 0)
TEST_F(Stm32Can, AllMailboxesBusyDropsThePacketAtOnce)
{
  static kvr_int8u response[1] = {0xFF};
  Bus().ack = false;
  test_clock::AdvancePerRead(1U);
  for (int i = 0; i < 3; i++) CanTransmitPacket(response, 1U);
  const kvr_int32u before = test_clock::Now();
  CanTransmitPacket(response, 1U);
  EXPECT_EQ(test_clock::Now(), before);
  Bus().AckArrives();
  EXPECT_EQ(Bus().sent.size(), 3U);
}
#endif

}  // namespace
