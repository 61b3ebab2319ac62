// The serial activation receiver as one table of byte streams: each step of the main loop
// offers one character (or none) at a time, and the table names the step, if any, at
// which the receiver reports a CONNECT.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "activation_rs232.h"

namespace {

constexpr int kNone = -1;

struct Step {
  int byte;     // the character waiting in this step, or kNone
  uint32_t ms;  // the time of the step
};

struct Case {
  std::string name;
  tConnectTest test;
  std::vector<Step> steps;
  int activates_at;  // index of the step that reports the request, or kNone
};

std::optional<uint8_t> pending;
uint32_t now_ms;

uint8_t ReceiveByte(uint8_t *data)
{
  if (!pending) return 0U;
  *data = *pending;
  pending.reset();
  return 1U;
}

uint32_t TimeMs() { return now_ms; }

// Bytes at one time, one per step.
std::vector<Step> At(uint32_t ms, std::vector<int> bytes)
{
  std::vector<Step> steps;
  for (int b : bytes) steps.push_back({b, ms});
  return steps;
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step> &b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Step> Quiet(uint32_t ms) { return {{kNone, ms}}; }

constexpr tConnectTest A = tConnectTest::kLength;
constexpr tConnectTest B = tConnectTest::kMode;
constexpr uint32_t kWrap = 0xFFFFFFC0U;  // 64 ms before the counter wraps

std::vector<Step> LongConnect()
{
  std::vector<int> bytes = {64, 0xFF, 0x00};
  bytes.resize(65, 0x5A);
  return At(0, bytes);
}

const std::vector<Case> &Cases()
{
  static const std::vector<Case> cases = {
      {"connect_mode_0_test_b", B, At(0, {0x02, 0xFF, 0x00}), 2},
      {"connect_mode_1_rejected_by_test_b", B, At(0, {0x02, 0xFF, 0x01}), kNone},
      {"connect_mode_1_accepted_by_test_a", A, At(0, {0x02, 0xFF, 0x01}), 2},
      {"three_byte_connect_accepted_by_test_b", B, At(0, {0x03, 0xFF, 0x00, 0x00}), 3},
      {"three_byte_connect_rejected_by_test_a", A, At(0, {0x03, 0xFF, 0x00, 0x00}), kNone},
      {"one_byte_connect_after_start_up_test_b", B, At(0, {0x01, 0xFF}), 1},
      {"one_byte_connect_rejected_by_test_a", A, At(0, {0x01, 0xFF}), kNone},
      {"one_byte_connect_takes_mode_left_by_earlier_packet", B, At(0, {0x02, 0xFD, 0x01, 0x01, 0xFF}), kNone},
      {"get_status_ignored_then_connect", B, At(0, {0x01, 0xFD, 0x02, 0xFF, 0x00}), 4},
      {"length_0_dropped_next_byte_is_length", B, At(0, {0x00, 0x02, 0xFF, 0x00}), 3},
      {"length_65_dropped_next_byte_is_length", B, At(0, {0x41, 0x02, 0xFF, 0x00}), 3},
      {"length_255_dropped", B, At(0, {0xFF, 0x00}), kNone},
      {"largest_packet_starting_with_connect_test_b", B, LongConnect(), 64},
      {"quiet_steps_inside_a_packet_keep_it", B, At(0, {0x02, 0xFF}) + Quiet(50) + At(60, {0x00}), 3},
      {"last_byte_at_exactly_100_ms_completes", B, At(0, {0x02, 0xFF}) + Quiet(100) + At(100, {0x00}), 3},
      // Cut off: dropped at the first quiet step after 100 ms; the rest is a new frame.
      {"packet_cut_off_and_resumed_after_100_ms", B,
       At(0, {0x02, 0xFF}) + Quiet(101) + At(150, {0x00}) + At(150, {0x02, 0xFF, 0x00}), 6},
      {"rest_of_cut_off_packet_read_as_new_frame", B,
       At(0, {0x05, 0xFD}) + Quiet(101) + At(120, {0x02, 0xFF, 0x00}), 5},
      {"time_out_runs_from_the_length_byte", B, At(0, {0x03, 0xFF}) + At(90, {0x00}) + Quiet(101) + At(102, {0x00}),
       kNone},
      {"counter_wrap_inside_a_packet_keeps_it", B, At(kWrap, {0x02, 0xFF}) + Quiet(30) + At(31, {0x00}), 3},
      {"time_out_across_the_counter_wrap", B, At(kWrap, {0x02, 0xFF}) + Quiet(40) + At(41, {0x00}) +
       At(41, {0x02, 0xFF, 0x00}), 6},
  };
  return cases;
}

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class ActivationRs232Stream : public ::testing::TestWithParam<Case> {};

TEST_P(ActivationRs232Stream, ReportsConnectAtTheExpectedStep)
{
  const Case &c = GetParam();
  tActivationRs232 rx;
  ActivationRs232Init(&rx);
  int activated = kNone;
  for (size_t i = 0; i < c.steps.size() && activated == kNone; ++i) {
    if (c.steps[i].byte != kNone) pending = static_cast<uint8_t>(c.steps[i].byte);
    now_ms = c.steps[i].ms;
    if (ActivationRs232Check(&rx, c.test, ReceiveByte, TimeMs)) activated = static_cast<int>(i);
    EXPECT_FALSE(pending.has_value()) << "step " << i << " left its character unread";
    pending.reset();
  }
  EXPECT_EQ(activated, c.activates_at);
}

INSTANTIATE_TEST_SUITE_P(Streams, ActivationRs232Stream, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case> &info) { return info.param.name; });

// The receiver's buffer sits in a record with bytes behind it: no stream of lengths and
// packets writes past byte 64 of the packet buffer.
TEST(ActivationRs232Buffer, NothingStoredBeyondTheLargestPacket)
{
  struct Guarded {
    tActivationRs232 rx;
    uint8_t guard[32];
  } g;
  ActivationRs232Init(&g.rx);
  for (uint8_t &b : g.guard) b = 0xA5;
  now_ms = 0;
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 300; ++i) {
      pending = static_cast<uint8_t>((i % 65 == 0) ? 64 : 0xEE);
      EXPECT_FALSE(ActivationRs232Check(&g.rx, tConnectTest::kMode, ReceiveByte, TimeMs));
    }
  }
  for (uint8_t b : g.guard) EXPECT_EQ(b, 0xA5);
}

}  // namespace
