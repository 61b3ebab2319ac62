// The HAL SD calls of the SDIO card host against the SDIO register model with an SD card in
// SD mode: identification of each kind of card (capacity, addressing, size from the CSD), the
// 4-bit switch, block writes and reads through the FIFO, and the refusals: no card, blocks
// beyond the card, a card that rejects a write.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host_sim.h"
#include "kvr_mem.h"
#include "reg_sdio.h"
#include "sd_card_model.h"
#include "stm32_hal_sd.h"
#include "timer.h"

namespace {

constexpr uint32_t kBlocks = 2048U;  // 1 MB

class Stm32Sdio : public ::testing::Test {
 protected:
  void Install(host::SdCardModel *card)
  {
    host::UnmapAll();
    host::ResetCore();
    // Time passes as the card layer polls the millisecond timer (its 2 ms power-up wait).
    host::SetCoreClockHz(168000000U);
    host::AdvancePerSysTickRead(100U);
    TimerInit();
    sdio_ = std::make_unique<host::stm32::SdioModel>(card);
    host::stm32::SdioModel *m = sdio_.get();
    constexpr kvr_addr base = stm32::SDIO_BASE;
    host::MapDevice(
        base, 0x400U, [m](kvr_addr a) { return m->Read(a - base); },
        [m](kvr_addr a, kvr_int32u v) { m->Write(a - base, v); }, "SDIO");
    hsd_ = SD_HandleTypeDef{};
    hsd_.Instance = SDIO;
    hsd_.Init.BusWide = SDIO_BUS_WIDE_1B;
    hsd_.Init.ClockDiv = 3U;
  }
  void TearDown() override
  {
    if (sdio_) {
      EXPECT_TRUE(sdio_->faults.empty()) << sdio_->faults.front();
    }
  }
  std::unique_ptr<host::stm32::SdioModel> sdio_;
  SD_HandleTypeDef hsd_{};
};

std::vector<uint8_t> Pattern(uint32_t len, uint8_t seed)
{
  std::vector<uint8_t> v(len);
  for (uint32_t i = 0; i < len; ++i) v[i] = static_cast<uint8_t>(seed + i * 7U + (i >> 9));
  return v;
}

TEST_F(Stm32Sdio, EachCardKindIsIdentifiedAndTransfersBlocksOnFourBits)
{
  struct Case {
    host::SdCardModel::Kind kind;
    uint32_t type, version;
  } cases[] = {{host::SdCardModel::Kind::kHighCapacity, 1U, 1U},
               {host::SdCardModel::Kind::kStandardV2, 0U, 1U},
               {host::SdCardModel::Kind::kStandardV1, 0U, 0U}};
  for (const Case &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    host::SdCardModel card(std::vector<kvr_int8u>(512U * kBlocks, 0U), c.kind);
    Install(&card);
    ASSERT_EQ(HAL_SD_Init(&hsd_), HAL_OK);
    EXPECT_EQ(hsd_.SdCard.CardType, c.type);
    EXPECT_EQ(hsd_.SdCard.CardVersion, c.version);
    EXPECT_EQ(hsd_.SdCard.LogBlockNbr, kBlocks);
    EXPECT_EQ(hsd_.SdCard.LogBlockSize, 512U);
    ASSERT_EQ(HAL_SD_ConfigWideBusOperation(&hsd_, SDIO_BUS_WIDE_4B), HAL_OK);
    EXPECT_EQ(sdio_->bus_width_bits, 4U);
    EXPECT_EQ(MemRead32(stm32::SDIO_BASE + stm32::sdio::CLKCR) & stm32::sdio::CLKCR_WIDBUS, stm32::sdio::CLKCR_WIDBUS_4);

    // One block, then several across the card's last blocks; each read back as written.
    for (uint32_t start : {5U, kBlocks - 3U}) {
      const uint32_t count = (start == 5U) ? 1U : 3U;
      std::vector<uint8_t> out = Pattern(512U * count, static_cast<uint8_t>(start));
      ASSERT_EQ(HAL_SD_WriteBlocks(&hsd_, out.data(), start, count, 1000U), HAL_OK);
      EXPECT_EQ(HAL_SD_GetCardState(&hsd_), HAL_SD_CARD_TRANSFER);
      std::vector<uint8_t> in(out.size(), 0U);
      ASSERT_EQ(HAL_SD_ReadBlocks(&hsd_, in.data(), start, count, 1000U), HAL_OK);
      EXPECT_EQ(in, out);
      EXPECT_TRUE(std::equal(out.begin(), out.end(), card.Image().begin() + 512U * start));
    }
  }
}

TEST_F(Stm32Sdio, RefusalsAreErrorsAndLeaveTheCardAlone)
{
  // An empty slot: identification fails.
  Install(nullptr);
  EXPECT_EQ(HAL_SD_Init(&hsd_), HAL_ERROR);

  host::SdCardModel card(std::vector<kvr_int8u>(512U * kBlocks, 0xA5U));
  Install(&card);
  ASSERT_EQ(HAL_SD_Init(&hsd_), HAL_OK);
  std::vector<uint8_t> buf(1024U, 0x11U);
  // Blocks beyond the card, a range that runs past its end, no blocks: refused unsent.
  const size_t sent = card.commands.size();
  EXPECT_EQ(HAL_SD_ReadBlocks(&hsd_, buf.data(), kBlocks, 1U, 1000U), HAL_ERROR);
  EXPECT_EQ(HAL_SD_WriteBlocks(&hsd_, buf.data(), kBlocks - 1U, 2U, 1000U), HAL_ERROR);
  EXPECT_EQ(HAL_SD_WriteBlocks(&hsd_, buf.data(), 0U, 0U, 1000U), HAL_ERROR);
  EXPECT_EQ(card.commands.size(), sent);
  // A card that refuses the data: the write reports the error.
  card.reject_writes = true;
  EXPECT_EQ(HAL_SD_WriteBlocks(&hsd_, buf.data(), 1U, 1U, 1000U), HAL_ERROR);
  EXPECT_EQ(card.Image()[512U], 0xA5U);
}

TEST_F(Stm32Sdio, CardClockAboveTheSdLimitsIsAFault)
{
  // SDIOCLK from the PLL's 48 MHz domain: 48 MHz (Q 7) with the board's divider and with the
  // fastest one (24 MHz, under the 25 MHz limit), the 84 MHz of Q left at 4, and 60 MHz.
  struct Case {
    kvr_int32u kernel_hz;
    kvr_int32u clock_div;
    const char *fault;  // nullptr: none
  } cases[] = {{48000000U, 3U, nullptr},
               {48000000U, 0U, nullptr},
               {84000000U, 3U, "card identified at 700000 Hz, above 400 kHz"},
               {60000000U, 3U, "card identified at 500000 Hz, above 400 kHz"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kernel_hz);
    host::SdCardModel card(std::vector<kvr_int8u>(512U * kBlocks, 0U));
    Install(&card);
    hsd_.Init.ClockDiv = c.clock_div;
    sdio_->kernel_hz = [&c] { return c.kernel_hz; };
    ASSERT_EQ(HAL_SD_Init(&hsd_), HAL_OK);  // the model records, the card still answers
    ASSERT_EQ(HAL_SD_ConfigWideBusOperation(&hsd_, SDIO_BUS_WIDE_4B), HAL_OK);
    EXPECT_EQ(sdio_->card_clock_hz, c.kernel_hz / (c.clock_div + 2U));
    if (c.fault == nullptr) {
      EXPECT_TRUE(sdio_->faults.empty()) << sdio_->faults.front();
    } else {
      ASSERT_FALSE(sdio_->faults.empty());
      EXPECT_EQ(sdio_->faults.front(), c.fault);
      EXPECT_EQ(sdio_->faults.back(), "SDIOCLK at " + std::to_string(c.kernel_hz) + " Hz, above 48 MHz");
      sdio_->faults.clear();
    }
  }
}

}  // namespace
