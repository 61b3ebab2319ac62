// The transports on the chip's own LL USART and HAL CAN code, run against register models:
// the baud rate divider, bit timing and filter words the chip is given, the frames in its
// data and mailbox registers, and a controller that cannot leave initialisation.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "boot.h"
#include "fake_cop.h"
#include "test_clock.h"
#include "host_rcc_clocks.h"
#include "host_sim.h"
#include "reg_family.h"
#include "stm32_hal_can.h"

namespace {

using Bytes = std::vector<kvr_int8u>;
using namespace host::stm32;

// Stops the build when the test's family settings and the driver's disagree, before the register
// checks could give misleading results.
static_assert((KVR_TEST_OLDER_USART != 0) == KVR_STM32_USART_SR_LAYOUT, "the family's USART layout");
#if (BOOT_COM_CAN_ENABLE > 0)
static_assert((KVR_TEST_TWO_CONTROLLERS != 0) == KVR_STM32_HAS_CAN2, "the family's CAN controllers");
#endif
// The CAN tests receive into this buffer too and fill 8 bytes of it, so it must never be smaller
// than that.
kvr_int8u request[BOOT_COM_RS232_RX_MAX_DATA];

class Stm32Chip : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ResetUsartRegs();
    fake_cop::Reset();
    test_clock::Start();
    // The clock settings are shared between tests, so they are cleared before this family's values
    // go in.
    Clocks() = {};
    Clocks().PCLK1_Frequency = KVR_TEST_PCLK1_HZ;
    Clocks().PCLK2_Frequency = KVR_TEST_PCLK2_HZ;
    usart = &InstallFamilyUsart(KVR_TEST_USART_BASE);
  }
  void TearDown() override { ResetUsartRegs(); }
  UsartRegs *usart = nullptr;
};

bool PollSerial()
{
#if (BOOT_CORE_VERSION_1_4_0 > 0)
  return Rs232ReceivePacket(request) == KVR_TRUE;
#else
  kvr_int8u len = 0U;
  return Rs232ReceivePacket(request, &len) == KVR_TRUE;
#endif
}

TEST_F(Stm32Chip, UsartGetsDividerAndEnablesAndCarriesFrames)
{
  Rs232Init();
  EXPECT_EQ(usart->brr, KVR_TEST_BRR);
  EXPECT_TRUE(usart->Enabled());
  EXPECT_EQ(usart->cr1 & 0xCU, 0xCU);  // transmitter and receiver on
  usart->rx.assign({2, 0xFF, 0x00});
  bool got = false;
  // One poll need not take in the whole frame of length byte and two data bytes. PollSerial stands
  // left of the || so that polling continues after a delivery.
  for (int i = 0; i < 3; i++) got = PollSerial() || got;
  ASSERT_TRUE(got);
  EXPECT_EQ(request[0], 0xFFU);
  EXPECT_EQ(request[1], 0x00U);
  static kvr_int8u response[2] = {0xFF, 0x10};
  Rs232TransmitPacket(response, 2U);
  EXPECT_EQ(usart->tx, (Bytes{2, 0xFF, 0x10}));
  EXPECT_EQ(usart->lost_writes, 0);
}

#if (BOOT_COM_CAN_ENABLE > 0)
class Stm32ChipCan : public Stm32Chip {
 protected:
  void SetUp() override
  {
    // The base fixture sets the peripheral clocks, which CanInit needs later for its bit timing.
    Stm32Chip::SetUp();
    ResetBxCanRegs();
    can = &InstallFamilyBxCan(KVR_TEST_CAN_BASE);
    // The filter banks are read from CAN1's model even when the tested controller is another one.
    can1 = &BxCan(CAN1_BASE);
  }
  void TearDown() override
  {
    Stm32Chip::TearDown();
    ResetBxCanRegs();
  }
  BxCanRegs *can1 = nullptr;
  BxCanRegs *can = nullptr;
};

TEST_F(Stm32ChipCan, ControllerGetsTimingFilterAndCarriesFrames)
{
  CanInit();
  EXPECT_EQ(can->btr, KVR_TEST_BTR);
  EXPECT_EQ((can->mcr >> 4) & 1U, KVR_TEST_NART);  // one attempt only where retransmission is off
  EXPECT_EQ(can->mcr & 0x3U, 0U);                 // neither asleep nor initialising
  EXPECT_EQ(can->msr & 0x3U, 0U);
  const kvr_int32u bank = KVR_TEST_CAN_BANK;
  // A standard identifier sits in the top 11 bits: 0x667 << 21 = 0xCCE00000. The mask compares
  // those bits and bit 2, the identifier type, but leaves out the remote bit.
  EXPECT_EQ(can1->bank[bank][0], 0xCCE00000U);
  EXPECT_EQ(can1->bank[bank][1], 0xFFE00004U);
  EXPECT_EQ((can1->fa1r >> bank) & 1U, 1U);
  EXPECT_EQ((can1->fs1r >> bank) & 1U, 1U);
  EXPECT_EQ((can1->fm1r >> bank) & 1U, 0U);
  EXPECT_EQ((can1->ffa1r >> bank) & 1U, 0U);
  EXPECT_EQ(can1->fmr & 1U, 0U);
  if (KVR_TEST_TWO_CONTROLLERS) {
    EXPECT_EQ((can1->fmr >> 8) & 0x3FU, 14U);
  }

  static kvr_int8u response[8] = {0xFF, 1, 2, 3, 4, 5, 6, 7};
  CanTransmitPacket(response, 8U);
  // The frame left; the mailbox registers still hold what the driver wrote.
  ASSERT_EQ(can->sent.size(), 1U);
  // 0x7E1 << 21 = 0xFC200000; the low bits are clear for a standard data frame whose transmit
  // request has ended.
  EXPECT_EQ(can->mailbox[0][0], 0xFC200000U);
  EXPECT_EQ(can->mailbox[0][1] & 0xFU, 8U);
  // Data bytes fill the word from the lowest byte up, so FF 01 02 03 reads as 0x030201FF.
  EXPECT_EQ(can->mailbox[0][2], 0x030201FFU);
  EXPECT_EQ(can->mailbox[0][3], 0x07060504U);

  // The words are identifier, length, low data and high data, put straight into the FIFO without
  // passing the filter.
  can->PushFifo(0U, {0x667U << 21, 2U, 0x000000FFU, 0U});
  kvr_int8u *rx = request;
  std::memset(rx, 0xEE, 8);
#if (BOOT_CORE_VERSION_1_4_0 > 0)
  ASSERT_EQ(CanReceivePacket(rx), KVR_TRUE);
#else
  kvr_int8u len = 0U;
  ASSERT_EQ(CanReceivePacket(rx, &len), KVR_TRUE);
  EXPECT_EQ(len, 2U);
#endif
  EXPECT_EQ(rx[0], 0xFFU);
  EXPECT_EQ(rx[1], 0x00U);
  EXPECT_TRUE(can->Fifo0().empty());
}

TEST_F(Stm32ChipCan, ControllerThatCannotLeaveInitialisationStaysSilent)
{
  can->bus_idle = false;
  // Time has to move with each read, or a wait bounded by the clock inside CanInit would never run
  // out.
  test_clock::AdvancePerRead(1U);
  CanInit();
  EXPECT_NE(can->msr & 0x1U, 0U);
  static kvr_int8u response[1] = {0xFF};
  const kvr_int32u before = test_clock::Now();
  CanTransmitPacket(response, 1U);
  EXPECT_TRUE(can->sent.empty());
  EXPECT_LE(test_clock::Now() - before, 1U);  // refused at once, no wait
  // A valid request is waiting in the FIFO, so the KVR_FALSE below comes from the failed start and
  // not from an empty queue.
  can->PushFifo(0U, {0x667U << 21, 2U, 0x000000FFU, 0U});
#if (BOOT_CORE_VERSION_1_4_0 > 0)
  EXPECT_EQ(CanReceivePacket(request), KVR_FALSE);
#else
  kvr_int8u len = 0U;
  EXPECT_EQ(CanReceivePacket(request, &len), KVR_FALSE);
#endif
}
#endif

}  // namespace
