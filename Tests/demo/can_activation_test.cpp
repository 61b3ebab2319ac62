// The CAN CONNECT tests of the demo programs, one table over the three chip families, and
// the bit-timing search against every STM32 program's CAN clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "can_activation.h"
#include "can_timing.h"

namespace {

constexpr uint32_t kRxId = 0x667U;
constexpr uint32_t kRxIdExt = 0x667U | CAN_ACTIVATION_EXT_ID_FLAG;

// What a family does with a frame: reset, ignore, or never see it (its receive filter
// compares the identifier in hardware, so the check is not reached).
enum Outcome { kReset, kIgnore, kFiltered };

struct Case {
  std::string name;
  uint32_t rx_id;
  tCanActivationFrame frame;
  Outcome stm32, s32k, xmc_lm3s;
};

const std::vector<Case> &Cases()
{
  static const std::vector<Case> cases = {
      {"connect_dlc_2", kRxId, {0x667, 0, 2, {0xFF, 0x00}}, kReset, kReset, kReset},
      {"connect_other_mode", kRxId, {0x667, 0, 2, {0xFF, 0x01}}, kReset, kReset, kIgnore},
      {"connect_dlc_3", kRxId, {0x667, 0, 3, {0xFF, 0x00, 0x00}}, kIgnore, kIgnore, kReset},
      {"connect_dlc_1_missing_mode_counts_as_0", kRxId, {0x667, 0, 1, {0xFF}}, kIgnore, kIgnore, kReset},
      {"byte_beyond_dlc_is_not_taken", kRxId, {0x667, 0, 1, {0xFF, 0x01}}, kIgnore, kIgnore, kReset},
      {"dlc_above_8", kRxId, {0x667, 0, 10, {0xFF, 0x00}}, kIgnore, kIgnore, kReset},
      {"get_status", kRxId, {0x667, 0, 1, {0xFD}}, kIgnore, kIgnore, kIgnore},
      {"other_command_dlc_2", kRxId, {0x667, 0, 2, {0xFE, 0x00}}, kIgnore, kIgnore, kIgnore},
      {"other_identifier_7ff", kRxId, {0x7FF, 0, 2, {0xFF, 0x00}}, kIgnore, kFiltered, kFiltered},
      {"host_response_identifier_7e1", kRxId, {0x7E1, 0, 2, {0xFF, 0x00}}, kIgnore, kFiltered, kFiltered},
      {"extended_frame_same_number", kRxId, {0x667, 1, 2, {0xFF, 0x00}}, kIgnore, kFiltered, kFiltered},
      {"extended_receive_identifier", kRxIdExt, {0x667, 1, 2, {0xFF, 0x00}}, kReset, kReset, kReset},
      {"standard_frame_for_extended_identifier", kRxIdExt, {0x667, 0, 2, {0xFF, 0x00}}, kIgnore, kFiltered,
       kFiltered},
  };
  return cases;
}

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class CanActivation : public ::testing::TestWithParam<Case> {};

TEST_P(CanActivation, ResetsOnlyOnConnect)
{
  const Case &c = GetParam();
  const struct {
    tCanConnectTest test;
    Outcome expected;
    const char *family;
  } families[] = {{tCanConnectTest::kIdentifierDlc2, c.stm32, "STM32"},
                  {tCanConnectTest::kDlc2, c.s32k, "S32K"},
                  {tCanConnectTest::kBytesFf00, c.xmc_lm3s, "XMC/LM3S8962"}};
  for (const auto &f : families) {
    if (f.expected == kFiltered) {
      continue;
    }
    EXPECT_EQ(CanActivationIsConnect(f.test, c.rx_id, &c.frame), f.expected == kReset) << f.family;
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, CanActivation, ::testing::ValuesIn(Cases()),
                         [](const auto &info) { return info.param.name; });

// PCLK1 of each STM32 program at 500 kbit/s, and the row and prescaler its bootloader's CAN
// driver settles on at the same clock (the bootloader searches the same table).
struct TimingCase {
  std::string board;
  uint32_t pclk1_khz;
  uint8_t tseg1, tseg2;
  uint16_t prescaler;
};

TEST(CanTimingSearch, FindsEachBoardsBootloaderSettings)
{
  const TimingCase cases[] = {
      {"nucleo_f746zg", 54000, 6, 2, 12}, {"nucleo_l476rg", 80000, 5, 2, 20}, {"nucleo_f091rc", 48000, 5, 2, 12},
      {"nucleo_f303k8", 32000, 5, 2, 8},  {"olimex_p207", 30000, 6, 3, 6},    {"olimex_p405", 42000, 8, 3, 7},
      {"olimex_e407", 42000, 8, 3, 7},    {"olimex_p103", 36000, 5, 2, 9},
  };
  for (const TimingCase &c : cases) {
    uint16_t prescaler = 0;
    uint8_t tseg1 = 0, tseg2 = 0;
    ASSERT_EQ(CanTimingSearch(c.pclk1_khz, 500, &prescaler, &tseg1, &tseg2), 1U) << c.board;
    EXPECT_EQ(tseg1, c.tseg1) << c.board;
    EXPECT_EQ(tseg2, c.tseg2) << c.board;
    EXPECT_EQ(prescaler, c.prescaler) << c.board;
    // The bit rate comes out exact.
    EXPECT_EQ(c.pclk1_khz, 500U * prescaler * (1U + tseg1 + tseg2)) << c.board;
  }
}

TEST(CanTimingSearch, NoRowForTheRateLeavesItUnfound)
{
  const struct {
    uint32_t clock_khz;
    uint16_t baud_kbps;
  } cases[] = {
      {1000, 500},   // 2 quanta per bit: below the shortest row
      {8000, 999},   // no row divides
      {48000, 0},    // no bit rate
      {200000, 1},   // every row needs a prescaler above 1024
  };
  for (const auto &c : cases) {
    uint16_t prescaler = 0;
    uint8_t tseg1 = 0, tseg2 = 0;
    EXPECT_EQ(CanTimingSearch(c.clock_khz, c.baud_kbps, &prescaler, &tseg1, &tseg2), 0U)
        << c.clock_khz << " kHz at " << c.baud_kbps << " kbit/s";
  }
}

}  // namespace
