// The STM32 CAN transport of one family against the simulated bxCAN: bit timing from the
// family's CAN clock, the acceptance filter, which frames are requests, and the bounded
// transmit wait with and without an acknowledging node.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "boot.h"
#include "can_frames.h"
#include "fake_time.h"
#include "host_bxcan.h"
#include "host_rcc_clocks.h"
#include "host_sim.h"

namespace {

using Bytes = std::vector<kvr_int8u>;
using host::stm32::BxCan;
using host::stm32::BxCanSim;
using host::stm32::CanFrame;

constexpr bool kExtended = (((kvr_int32u)BOOT_COM_CAN_RX_MSG_ID) & 0x80000000U) != 0U;
constexpr kvr_int32u kRxId = ((kvr_int32u)BOOT_COM_CAN_RX_MSG_ID) & 0x7FFFFFFFU;
constexpr kvr_int32u kTxId = ((kvr_int32u)BOOT_COM_CAN_TX_MSG_ID) & 0x7FFFFFFFU;

BxCanSim &Bus() { return BxCan(KVR_TEST_CAN_BASE); }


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
    host::stm32::ResetBxCans();
    fake_time::Reset();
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
    host::stm32::ResetBxCans();
    host::stm32::Clocks().PCLK1_Frequency = c.pclk1_hz;
    CanInit();
    const CAN_InitTypeDef &init = Bus().init;
    EXPECT_EQ(init.Prescaler, c.prescaler) << c.pclk1_hz;
    EXPECT_EQ(init.TimeSeg1, (c.tseg1 - 1U) << 16) << c.pclk1_hz;
    EXPECT_EQ(init.TimeSeg2, (c.tseg2 - 1U) << 20) << c.pclk1_hz;
    EXPECT_EQ(init.SyncJumpWidth, CAN_SJW_1TQ);
    EXPECT_EQ(init.Mode, CAN_MODE_NORMAL);
    EXPECT_EQ(init.AutoRetransmission, KVR_TEST_CAN_RETRANSMISSION ? ENABLE : DISABLE);
    EXPECT_EQ(init.TimeTriggeredMode | init.AutoBusOff | init.AutoWakeUp | init.ReceiveFifoLocked |
                  init.TransmitFifoPriority,
              DISABLE);
    EXPECT_TRUE(Bus().started);
  }
}

#if (KVR_TEST_CAN_FIXED_CLOCK == 0)
TEST_F(Stm32Can, ClockWithoutExactTimingReachesAssertion)
{
  host::stm32::ResetBxCans();
  host::stm32::Clocks().PCLK1_Frequency = 1000000U;
  EXPECT_THROW(CanInit(), host::AssertionFailed);
  EXPECT_EQ(Bus().init_calls, 0);
}
#endif

TEST_F(Stm32Can, FilterComparesIdentifierAndTypeNotRtr)
{
  ASSERT_EQ(Bus().filter_calls.size(), 1U);
  const CAN_FilterTypeDef &f = Bus().filter_calls[0];
  const kvr_int32u id = (f.FilterIdHigh << 16) | f.FilterIdLow;
  const kvr_int32u mask = (f.FilterMaskIdHigh << 16) | f.FilterMaskIdLow;
  if (kExtended) {
    EXPECT_EQ(id, (kRxId << 3) | 0x4U);
    EXPECT_EQ(mask, 0xFFFFFFFCU);
  } else {
    EXPECT_EQ(id, kRxId << 21);
    EXPECT_EQ(mask, 0xFFE00004U);
  }
  EXPECT_EQ(f.FilterBank, KVR_TEST_CAN_BANK);
  EXPECT_EQ(f.SlaveStartFilterBank, 14U);
  EXPECT_EQ(f.FilterFIFOAssignment, CAN_FILTER_FIFO0);
  EXPECT_EQ(f.FilterMode, CAN_FILTERMODE_IDMASK);
  EXPECT_EQ(f.FilterScale, CAN_FILTERSCALE_32BIT);
  EXPECT_EQ(f.FilterActivation, CAN_FILTER_ENABLE);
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
    EXPECT_TRUE(Bus().fifo0.empty()) << c.what << ": every frame is taken out";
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
  EXPECT_EQ(fake_time::now, 0U);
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
  fake_time::step = 1U;
  CanTransmitPacket(response, 1U);
  if (KVR_TEST_CAN_RETRANSMISSION) {
    // The controller keeps retrying: the wait runs its 50 ms, serving the watchdog.
    EXPECT_GE(fake_time::now, 50U);
    EXPECT_LE(fake_time::now, 54U);
    EXPECT_GE(fake_time::cop_calls, 50);
    EXPECT_TRUE(Bus().mailbox[0].pending);
    Bus().AckArrives();
    EXPECT_EQ(Bus().sent.size(), 1U);
  } else {
    // A single attempt empties the mailbox and ends the wait at once.
    EXPECT_LE(fake_time::now, 2U);
    EXPECT_EQ(Bus().failed.size(), 1U);
    EXPECT_FALSE(Bus().mailbox[0].pending);
  }
}

#if (KVR_TEST_CAN_RETRANSMISSION > 0)
TEST_F(Stm32Can, AllMailboxesBusyDropsThePacketAtOnce)
{
  static kvr_int8u response[1] = {0xFF};
  Bus().ack = false;
  fake_time::step = 1U;
  for (int i = 0; i < 3; i++) CanTransmitPacket(response, 1U);
  const kvr_int32u before = fake_time::now;
  CanTransmitPacket(response, 1U);
  EXPECT_EQ(fake_time::now, before);
  Bus().AckArrives();
  EXPECT_EQ(Bus().sent.size(), 3U);
}
#endif

}  // namespace
