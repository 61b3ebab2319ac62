// The STM32 serial transport of one family on the chip's LL USART code against the USART
// register model: set-up, framing through the driver, the bounded byte wait and the length
// assertion.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "boot.h"
#include "fake_cop.h"
#include "test_clock.h"
#include "host_sim.h"
#include "host_rcc_clocks.h"
#include "reg_family.h"

namespace {

using Bytes = std::vector<kvr_int8u>;
using host::stm32::Usart;
using host::stm32::UsartRegs;
using namespace stm32;

// The USART's kernel clock: 57600 bit/s divide it exactly.
constexpr kvr_int32u kKernelHz = 36000000U;

// The request buffer of the core with guard bytes behind it; static, as its address becomes
// a kvr_addr in the driver's copy.
constexpr std::size_t kGuard = 16;
kvr_int8u request[BOOT_COM_RS232_RX_MAX_DATA + kGuard];

UsartRegs &Line() { return Usart(KVR_TEST_USART_BASE); }

// One poll of the driver; the packet and its length when one was delivered.
bool Poll(Bytes *packet, std::size_t expected_len)
{
  std::memset(request, 0xEE, sizeof request);
#if (BOOT_CORE_VERSION_1_4_0 > 0)
  const kvr_bool r = Rs232ReceivePacket(request);
  const std::size_t n = expected_len;  // the older interface reports no length
#else
  kvr_int8u len = 0xEEU;
  const kvr_bool r = Rs232ReceivePacket(request, &len);
  const std::size_t n = len;
#endif
  EXPECT_TRUE(r == KVR_TRUE || r == KVR_FALSE);
  for (std::size_t i = BOOT_COM_RS232_RX_MAX_DATA; i < sizeof request; i++) EXPECT_EQ(request[i], 0xEEU);
  if (r != KVR_TRUE) return false;
  packet->assign(request, request + n);
  return true;
}

class Stm32Serial : public ::testing::Test {
 protected:
  void SetUp() override
  {
    host::stm32::ResetUsartRegs();
    host::stm32::InstallFamilyUsart(KVR_TEST_USART_BASE);
    host::stm32::Clocks() = {};
    host::stm32::Clocks().PCLK1_Frequency = kKernelHz;
    host::stm32::Clocks().PCLK2_Frequency = kKernelHz;
    fake_cop::Reset();
    test_clock::Start();
    Rs232Init();
    // Whatever an earlier test left half received is dropped at the first idle poll.
    test_clock::Pass(1000U);
    Bytes ignored;
    (void)Poll(&ignored, 0);
    fake_cop::Reset();
    test_clock::Start();
  }
};

TEST_F(Stm32Serial, InitSetsBaudAndDirectionOnTheBoardsUsartOnly)
{
  // Once more on a USART left in synchronous, LIN, smartcard, IrDA and half-duplex modes:
  // only the F1 port clears them.
  UsartRegs &u = host::stm32::InstallFamilyUsart(KVR_TEST_USART_BASE);
  const kvr_int32u cr2_modes = USART_CR2_LINEN | USART_CR2_CLKEN;
  const kvr_int32u cr3_modes = USART_CR3_SCEN | USART_CR3_IREN | USART_CR3_HDSEL;
  u.cr2 = cr2_modes;
  u.cr3 = cr3_modes;
  Rs232Init();
  EXPECT_EQ(u.brr_writes, 1);
  EXPECT_TRUE(u.Enabled());
  EXPECT_EQ(u.brr, kKernelHz / 57600U);
  EXPECT_EQ(u.cr1 & (USART_CR1_TE | USART_CR1_RE), USART_CR1_TE | USART_CR1_RE);
  // 8 data bits, 1 stop bit, no parity, no flow control, 16-fold oversampling, prescaler 1.
  EXPECT_EQ(u.cr1 & (USART_CR1_M0 | USART_CR1_M1 | USART_CR1_PCE | USART_CR1_PS | USART_CR1_OVER8), 0U);
  EXPECT_EQ(u.cr2 & USART_CR2_STOP, 0U);
  EXPECT_EQ(u.cr3 & (USART_CR3_RTSE | USART_CR3_CTSE), 0U);
  EXPECT_EQ(u.presc, 0U);
  EXPECT_EQ(u.cr2 & cr2_modes, KVR_TEST_ASYNC_MODE ? 0U : cr2_modes);
  EXPECT_EQ(u.cr3 & cr3_modes, KVR_TEST_ASYNC_MODE ? 0U : cr3_modes);
}

TEST_F(Stm32Serial, FramesThroughTheDriverWithResynchronisation)
{
  // 65 is dropped, 1 starts a one-byte frame; 0 is dropped; then a full frame of 64.
  Bytes in{65, 1, 0x42, 0, 64};
  for (int i = 0; i < 64; i++) in.push_back(static_cast<kvr_int8u>(0x80 + i));
  Line().Receive(in);
  std::vector<Bytes> got;
  for (int i = 0; i < 200; i++) {
    Bytes p;
    if (Poll(&p, got.empty() ? 1U : 64U)) got.push_back(p);
  }
  ASSERT_EQ(got.size(), 2U);
  EXPECT_EQ(got[0], Bytes{0x42});
  Bytes full;
  for (int i = 0; i < 64; i++) full.push_back(static_cast<kvr_int8u>(0x80 + i));
  EXPECT_EQ(got[1], full);
}

TEST_F(Stm32Serial, PartialFrameDroppedAfterLimitAndRestTakenAsNewFrames)
{
  Bytes p;
  Line().Receive({3, 0xA1});
  EXPECT_FALSE(Poll(&p, 3));
  EXPECT_FALSE(Poll(&p, 3));
  test_clock::Pass(101U);
  EXPECT_FALSE(Poll(&p, 3));  // no character, more than 100 ms since the length byte
  Line().Receive({0xA2, 1, 0x55});  // 0xA2 is no length; 1 is
  EXPECT_FALSE(Poll(&p, 1));
  EXPECT_FALSE(Poll(&p, 1));
  ASSERT_TRUE(Poll(&p, 1));
  EXPECT_EQ(p, Bytes{0x55});
}

TEST_F(Stm32Serial, TransmitFramesLengthZeroAndMaximum)
{
  static kvr_int8u response[64];
  for (int i = 0; i < 64; i++) response[i] = static_cast<kvr_int8u>(i);
  Rs232TransmitPacket(response, 0U);
  EXPECT_EQ(Line().tx, Bytes{0});
  Line().tx.clear();
  Rs232TransmitPacket(response, 64U);
  ASSERT_EQ(Line().tx.size(), 65U);
  EXPECT_EQ(Line().tx[0], 64U);
  EXPECT_TRUE(std::equal(response, response + 64, Line().tx.begin() + 1));
  EXPECT_GE(fake_cop::calls, 64);
}

TEST_F(Stm32Serial, ResponseLongerThanTransportAllowsReachesAssertion)
{
  static kvr_int8u response[65];
  EXPECT_THROW(Rs232TransmitPacket(response, 65U), host::AssertionFailed);
  EXPECT_TRUE(Line().tx.empty());
}

TEST_F(Stm32Serial, StuckTransmitterCostsBoundedWaitPerByteAndKeepsWaitingByte)
{
  static kvr_int8u response[3] = {0xFF, 0x00, 0x10};
  Line().stuck = true;
  test_clock::AdvancePerRead(1U);  // every look at the clock takes a millisecond
  Rs232TransmitPacket(response, 3U);
  const kvr_int32u elapsed = test_clock::Now();
  const kvr_int32u limit = KVR_TEST_TX_TIMEOUT_MS;
  // Four characters, each given up after its own bounded wait.
  EXPECT_GE(elapsed, 4U * limit);
  EXPECT_LE(elapsed, 4U * (limit + 4U));
  // The watchdog is served in every turn of the wait, except on the port that does not.
  const int per_data_byte = 3;
  if (KVR_TEST_TX_WAIT_COP) {
    EXPECT_GE(fake_cop::calls, per_data_byte + 4 * static_cast<int>(limit));
  } else {
    EXPECT_EQ(fake_cop::calls, per_data_byte);
  }
  // The character in the data register was never written over.
  EXPECT_EQ(Line().overwritten, 0);
  Line().Unstick();
  EXPECT_EQ(Line().tx, Bytes{3});
}

TEST_F(Stm32Serial, TransmitterFreeAgainSendsTheNextFrameWhole)
{
  static kvr_int8u response[2] = {0xFF, 0x01};
  Line().stuck = true;
  test_clock::AdvancePerRead(1U);
  Rs232TransmitPacket(response, 2U);
  Line().Unstick();
  Line().tx.clear();
  Rs232TransmitPacket(response, 2U);
  EXPECT_EQ(Line().tx, (Bytes{2, 0xFF, 0x01}));
}

TEST_F(Stm32Serial, OutsideLineFeedsReceiverAndTakesEveryTransmittedCharacter)
{
  // The board runner's pseudo-terminal: characters come only when the driver asks.
  std::vector<int> outside{2, 0xFF, 0x00};
  std::size_t next = 0;
  Bytes line_out;
  Line().line_in = [&]() { return next < outside.size() ? outside[next++] : -1; };
  Line().line_out = [&](kvr_int8u c) { line_out.push_back(c); };
  Bytes p;
  bool got = false;
  for (int i = 0; i < 5; i++) got = Poll(&p, 2U) || got;
  ASSERT_TRUE(got);
  EXPECT_EQ(p, (Bytes{0xFF, 0x00}));
  static kvr_int8u response[1] = {0xFF};
  Rs232TransmitPacket(response, 1U);
  EXPECT_EQ(line_out, (Bytes{1, 0xFF}));
  Line().line_in = nullptr;
  Line().line_out = nullptr;
}

}  // namespace
