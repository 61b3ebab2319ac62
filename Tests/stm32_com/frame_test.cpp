// The serial frame receiver and the CAN bit-timing search, on their own: the pieces the
// other ports and the demo programs reuse unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "can_timing.h"
#include "rs232_frame.h"
#include "stm32_com.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One character reaching the receiver at a given time.
struct Arrival {
  uint32_t at_ms;
  uint8_t value;
};

std::deque<uint8_t> line;
uint32_t clock_ms;

uint8_t ReadLine(uint8_t *data)
{
  if (line.empty()) return 0U;
  *data = line.front();
  line.pop_front();
  return 1U;
}
uint32_t Now() { return clock_ms; }

struct FrameCase {
  const char *name;
  uint32_t start_ms;   // clock at the first poll
  uint32_t poll_ms;    // time between polls
  std::vector<Arrival> arrivals;  // times relative to start_ms
  std::vector<Bytes> expected;
};

Arrival At(uint32_t t, uint8_t v) { return {t, v}; }
std::vector<Arrival> AllAt(uint32_t t, const Bytes &bytes)
{
  std::vector<Arrival> out;
  for (uint8_t b : bytes) out.push_back({t, b});
  return out;
}
Bytes Seq(uint8_t first, std::size_t n)
{
  Bytes b;
  for (std::size_t i = 0; i < n; i++) b.push_back(static_cast<uint8_t>(first + i));
  return b;
}
std::vector<Arrival> Frame64()
{
  Bytes b{64};
  const Bytes d = Seq(1, 64);
  b.insert(b.end(), d.begin(), d.end());
  return AllAt(0, b);
}

const FrameCase kFrameCases[] = {
  {"PacketOf64Delivered", 0, 1, Frame64(), {Seq(1, 64)}},
  {"LengthZeroDroppedNextFrameReceived", 0, 1, AllAt(0, {0, 2, 0xFF, 0x00}), {{0xFF, 0x00}}},
  {"Length65DroppedNextCharacterIsALength", 0, 1, AllAt(0, {65, 1, 0x42}), {{0x42}}},
  {"LengthAbove64AllDropped", 0, 1, AllAt(0, {0x80, 0xFF, 0xC8, 1, 7}), {{7}}},
  // The last byte at 120 ms is after the limit counted from the length byte, though only
  // 30 ms after the previous byte; it then starts a new frame.
  {"TimeoutCountedFromLengthByte", 0, 1, {At(0, 3), At(60, 0xA1), At(90, 0xA2), At(120, 1), At(125, 0x55)},
   {{0x55}}},
  {"LastByteAt100msStillInTime", 0, 1, {At(0, 2), At(0, 0x11), At(100, 0x22)}, {{0x11, 0x22}}},
  {"SlowPollingWithinLimitDelivered", 0, 30, AllAt(0, {3, 0xC1, 0xC2, 0xC3}), {{0xC1, 0xC2, 0xC3}}},
  {"IncompleteFrameDroppedAtFirstIdlePollAfterLimit", 0, 40,
   {At(0, 3), At(0, 0xC1), At(0, 0xC2), At(130, 0xC3), At(130, 1), At(130, 0x99)}, {{0x99}}},
  {"TwoFramesBackToBack", 0, 1, AllAt(0, {1, 0xAA, 2, 0xBB, 0xCC}), {{0xAA}, {0xBB, 0xCC}}},
  // A millisecond counter that wraps during a packet neither drops it early nor keeps a
  // stale one beyond the limit.
  {"CounterWrapDuringPacketDelivered", 0xFFFFFFF0U, 1, {At(0, 2), At(10, 0x01), At(40, 0x02)}, {{0x01, 0x02}}},
  {"CounterWrapStillTimesOut", 0xFFFFFFF0U, 1, {At(0, 2), At(10, 0x01), At(111, 0x02), At(112, 0x03)}, {}},
};

class FrameReceive : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameReceive, DeliversExactlyTheCompleteFrames)
{
  const FrameCase &c = GetParam();
  static uint8_t buffer[65];
  tRs232FrameRx rx = {buffer, 64U, 0U, 0U, 0U};
  line.clear();
  std::vector<Bytes> got;
  std::size_t next = 0;
  for (uint32_t t = 0; t <= 400; t += c.poll_ms) {
    clock_ms = c.start_ms + t;
    while (next < c.arrivals.size() && c.arrivals[next].at_ms <= t) line.push_back(c.arrivals[next++].value);
    const uint8_t n = Rs232FrameReceive(&rx, ReadLine, Now);
    if (n != 0U) got.emplace_back(buffer + 1, buffer + 1 + n);
  }
  EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameReceive, ::testing::ValuesIn(kFrameCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FrameReceive, SmallerLimitNeverStoresPastItsBuffer)
{
  // A receiver of 8-byte packets has a 9-byte buffer: longer length bytes are dropped.
  static uint8_t guarded[9 + 4];
  std::memset(guarded, 0xEE, sizeof guarded);
  tRs232FrameRx rx = {guarded, 8U, 0U, 0U, 0U};
  line.assign({9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  clock_ms = 0;
  for (int i = 0; i < 20; i++) (void)Rs232FrameReceive(&rx, ReadLine, Now);
  for (std::size_t i = 9; i < sizeof guarded; i++) EXPECT_EQ(guarded[i], 0xEE) << i;
}

Bytes sent;
uint8_t SendOk(uint8_t b) { sent.push_back(b); return 1U; }
uint8_t SendFailsSecond(uint8_t b)
{
  sent.push_back(b);
  return (sent.size() == 2U) ? 0U : 1U;
}
int services;
void Service() { services++; }

TEST(FrameTransmit, LengthByteThenPacketWithServiceBeforeEachByte)
{
  const uint8_t data[3] = {0xFF, 0x00, 0x10};
  sent.clear();
  services = 0;
  EXPECT_EQ(Rs232FrameTransmit(data, 3U, SendOk, Service), 1U);
  EXPECT_EQ(sent, (Bytes{3, 0xFF, 0x00, 0x10}));
  EXPECT_EQ(services, 3);
}

TEST(FrameTransmit, FailedByteReportedAndTheRestStillOffered)
{
  const uint8_t data[3] = {1, 2, 3};
  sent.clear();
  EXPECT_EQ(Rs232FrameTransmit(data, 3U, SendFailsSecond, Service), 0U);
  EXPECT_EQ(sent, (Bytes{3, 1, 2, 3}));
}

// ---- CAN bit timing ----

struct TimingCase {
  uint32_t clock_khz;
  uint16_t baud_kbps;
  bool found;
  uint16_t prescaler;
  uint8_t tseg1, tseg2;
};

class CanTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(CanTiming, FirstExactRowWins)
{
  const TimingCase &c = GetParam();
  uint16_t prescaler = 0;
  uint8_t tseg1 = 0, tseg2 = 0;
  ASSERT_EQ(CanTimingSearch(c.clock_khz, c.baud_kbps, &prescaler, &tseg1, &tseg2), c.found ? 1U : 0U);
  if (c.found) {
    EXPECT_EQ(prescaler, c.prescaler);
    EXPECT_EQ(tseg1, c.tseg1);
    EXPECT_EQ(tseg2, c.tseg2);
    EXPECT_EQ(static_cast<uint32_t>(prescaler) * c.baud_kbps * (1U + tseg1 + tseg2), c.clock_khz);
  }
}

// Every CAN clock of the STM32 boards at 500 kbit/s, and clocks no row can serve.
INSTANTIATE_TEST_SUITE_P(BoardClocks, CanTiming, ::testing::Values(
  TimingCase{42000, 500, true, 7, 8, 3},    // STM32-P405, STM32-E407
  TimingCase{30000, 500, true, 6, 6, 3},    // STM32-P207
  TimingCase{48000, 500, true, 12, 5, 2},   // Nucleo-F091RC
  TimingCase{80000, 500, true, 20, 5, 2},   // Nucleo-L476RG (fixed)
  TimingCase{54000, 500, true, 12, 6, 2},   // Nucleo-F746ZG
  TimingCase{36000, 500, true, 9, 5, 2},    // STM32-P103
  TimingCase{32000, 500, true, 8, 5, 2},    // Nucleo-F303K8 demo
  TimingCase{1000, 500, false, 0, 0, 0},    // too slow for 8 quanta
  TimingCase{42000, 0, false, 0, 0, 0},     // no bit rate
  TimingCase{0, 500, false, 0, 0, 0},       // no clock
  TimingCase{12800000, 500, true, 1024, 16, 8}, // only the last row, at the largest prescaler
  TimingCase{13000000, 500, false, 0, 0, 0}      // would need a prescaler above 1024 on every row
), [](const auto &info) {
  return "Clock" + std::to_string(info.param.clock_khz) + "kHz_" + std::to_string(info.param.baud_kbps) + "kbps";
});

TEST(CanTimingTable, RowsAscendInQuantaFrom8To25)
{
  for (std::size_t i = 0; i < CAN_TIMING_ROWS; i++) {
    EXPECT_EQ(1U + canTiming[i].tseg1 + canTiming[i].tseg2, 8U + i) << "row " << i;
    EXPECT_LE(canTiming[i].tseg1, 16U);
    EXPECT_LE(canTiming[i].tseg2, 8U);
  }
}

TEST(CanFilterWords, StandardAndExtendedIdentifiers)
{
  constexpr tStm32CanFilterWords std_words = Stm32CanFilterWords(0x667U);
  EXPECT_EQ(std_words.id >> 16, 0xCCE0U);
  EXPECT_EQ(std_words.id & 0xFFFFU, 0x0000U);
  EXPECT_EQ(std_words.mask >> 16, 0xFFE0U);
  EXPECT_EQ(std_words.mask & 0xFFFFU, 0x0004U);
  constexpr tStm32CanFilterWords ext_words = Stm32CanFilterWords(0x80000667U);
  EXPECT_EQ(ext_words.id, (0x667U << 3) | 0x4U);
  EXPECT_EQ(ext_words.mask, 0xFFFFFFFCU);
  constexpr tStm32CanFilterWords ext_max = Stm32CanFilterWords(0x9FFFFFFFU);
  EXPECT_EQ(ext_max.id, 0xFFFFFFFCU);
}

}  // namespace
