// The LED blinker: which passes of the main loop change the LED, and to what.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "led_blink.h"

namespace {

constexpr int kNoChange = -1;

struct Pass {
  uint32_t ms;
  int led;  // the LED state this pass switches to, or kNoChange
};

struct Case {
  std::string name;
  std::vector<Pass> passes;
};

std::vector<int> changes;

void Set(uint8_t on) { changes.push_back(on); }

const std::vector<Case> &Cases()
{
  static const std::vector<Case> cases = {
      {"first_change_at_500_ms_switches_on", {{0, kNoChange}, {499, kNoChange}, {500, 1}, {501, kNoChange}}},
      {"first_change_late_pass_stores_its_time", {{730, 1}, {1229, kNoChange}, {1230, 0}}},
      {"intervals_run_from_the_pass_not_the_deadline", {{500, 1}, {1003, 0}, {1500, kNoChange}, {1503, 1}}},
      {"held_up_loop_changes_once", {{500, 1}, {2500, 0}, {2501, kNoChange}, {2999, kNoChange}, {3000, 1}}},
      // Last change 256 ms before the wrap: the next one is due 500 ms later, after it.
      {"counter_wrap",
       {{0xFFFFFF00U, 1}, {0xFFFFFFFFU, kNoChange}, {0x00000000U, kNoChange}, {0x000000F3U, kNoChange},
        {0x000000F4U, 0}}},
  };
  return cases;
}

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class LedBlink : public ::testing::TestWithParam<Case> {};

TEST_P(LedBlink, ChangesOnlyWhenDue)
{
  tLedBlink led{};
  for (const Pass &p : GetParam().passes) {
    changes.clear();
    LedBlinkStep(&led, p.ms, Set);
    const std::vector<int> expected = (p.led == kNoChange) ? std::vector<int>{} : std::vector<int>{p.led};
    EXPECT_EQ(changes, expected) << "pass at " << p.ms << " ms";
    if (p.led != kNoChange) {
      EXPECT_EQ(led.led_toggle_state, p.led);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Timing, LedBlink, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case> &info) { return info.param.name; });

}  // namespace
