// The STM32 SPI card interface of a board (its own table, the shared STM32 layer and the card
// driver) against an SD card model behind an SPI whose transfers take time, as on the chip:
// a byte written to the data register is on the wire until the next status poll that finds
// the receive flag clear, and a byte that arrives while the previous one is still unread is
// lost (overrun). A receive flag left set by the initial clock train would then make every
// exchange return the byte before its own, so no command's response would ever be seen.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

#include "fake_cop.h"
#include "test_clock.h"
#include "sd_card_model.h"
#include "sd_spi.h"
#include "sd_spi_stm32.h"

namespace {

struct SpiSim {
  host::SdCardModel *card = nullptr;
  bool enabled = false;
  bool stuck = false;       // the peripheral never completes a transfer
  uint32_t baud = 0xFFU;    // prescaler code of the last set-up
  std::vector<uint32_t> baud_at_command;  // prescaler when each card command was complete
  kvr_int8u dr = 0U;
  bool rxne = false;
  int overruns = 0;
  std::optional<kvr_int8u> in_flight;  // byte the card is answering with
  bool select_low = false;
  bool data_out_is_gpio = false;
  void Complete()
  {
    if (!in_flight || stuck) return;
    if (rxne) {
      ++overruns;
    } else {
      dr = *in_flight;
      rxne = true;
    }
    in_flight.reset();
  }
} spi;

std::map<uint32_t, int> clock_enables;

}  // namespace

// ---- the LL calls the card interface makes, on the simulation above ----
#define BUS(name)                                                    \
  void LL_##name##_EnableClock(uint32_t p) { ++clock_enables[p]; } \
  void LL_##name##_DisableClock(uint32_t) {}
BUS(AHB1_GRP1)
BUS(AHB2_GRP1)
BUS(APB1_GRP1)
BUS(APB1_GRP2)
BUS(APB2_GRP1)
BUS(IOP_GRP1)

void LL_GPIO_Init(GPIO_TypeDef *port, const LL_GPIO_InitTypeDef *init)
{
  const tStm32PinSetup &out = sdSpiBoard.data_out_gpio;
  if (Stm32Port(out.port) == port && (init->Pin & out.init.Pin) != 0U) {
    spi.data_out_is_gpio = (init->Mode == LL_GPIO_MODE_OUTPUT);
  }
}
void LL_GPIO_SetOutputPin(GPIO_TypeDef *port, uint32_t pins)
{
  if (Stm32Port(sdSpiBoard.select.port) == port && (pins & sdSpiBoard.select.init.Pin) != 0U) {
    spi.select_low = false;
    spi.card->Select(false);
  }
}
void LL_GPIO_ResetOutputPin(GPIO_TypeDef *port, uint32_t pins)
{
  if (Stm32Port(sdSpiBoard.select.port) == port && (pins & sdSpiBoard.select.init.Pin) != 0U) {
    spi.select_low = true;
    spi.card->Select(true);
  }
}

uint32_t LL_SPI_Init(SPI_TypeDef *, const LL_SPI_InitTypeDef *init)
{
  if (spi.enabled) return 1U;
  spi.baud = init->BaudRate;
  return 0U;
}
void LL_SPI_Enable(SPI_TypeDef *) { spi.enabled = true; }
void LL_SPI_Disable(SPI_TypeDef *) { spi.enabled = false; }
uint32_t LL_SPI_IsActiveFlag_TXE(SPI_TypeDef *) { return spi.in_flight ? 0U : 1U; }
uint32_t LL_SPI_IsActiveFlag_RXNE(SPI_TypeDef *)
{
  const bool was = spi.rxne;
  if (!was) spi.Complete();
  return was ? 1U : 0U;
}
uint8_t LL_SPI_ReceiveData8(SPI_TypeDef *)
{
  spi.rxne = false;
  return spi.dr;
}
void LL_SPI_TransmitData8(SPI_TypeDef *, uint8_t data)
{
  if (!spi.enabled) return;
  spi.Complete();  // the byte before it has left meanwhile
  const size_t before = spi.card->commands.size();
  spi.in_flight = spi.card->Exchange(spi.data_out_is_gpio ? 0xFFU : data);
  if (spi.card->commands.size() != before) spi.baud_at_command.push_back(spi.baud);
}

namespace {

std::vector<kvr_int8u> Image()
{
  std::vector<kvr_int8u> image(64U * 512U);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<kvr_int8u>(i * 7U + i / 512U);
  return image;
}

class SdSpiStm32 : public ::testing::Test {
 protected:
  void SetUp() override
  {
    fake_cop::Reset();
    test_clock::Start(1U);
    spi = SpiSim{};
    clock_enables.clear();
    spi.card = &card;
  }
  host::SdCardModel card{Image()};
};

TEST_F(SdSpiStm32, ClockTrainLeavesNoStaleByteBeforeTheFirstCommand)
{
  ASSERT_EQ(disk_initialize(0), 0U);
  ASSERT_FALSE(card.commands.empty());
  EXPECT_EQ(card.commands.front(), 0U) << "CMD0 is the first command the card sees";
  EXPECT_EQ(spi.overruns, 0);
  BYTE buf[1024];
  ASSERT_EQ(disk_read(0, buf, 3U, 2U), RES_OK);
  const auto image = Image();
  EXPECT_TRUE(std::equal(buf, buf + sizeof buf, image.begin() + 3 * 512));
}

TEST_F(SdSpiStm32, IdentificationAtTheSlowClockThenTheFastOne)
{
  ASSERT_EQ(disk_initialize(0), 0U);
  BYTE buf[512];
  ASSERT_EQ(disk_read(0, buf, 0U, 1U), RES_OK);
  ASSERT_GE(spi.baud_at_command.size(), 2U);
  EXPECT_EQ(spi.baud_at_command.front(), sdSpiBoard.slow_prescaler);
  EXPECT_EQ(spi.baud_at_command.back(), sdSpiBoard.fast_prescaler);
  for (const tStm32Clock &c : sdSpiBoard.clocks) {
    if (c.enable != nullptr) {
      EXPECT_GE(clock_enables[c.periph], 1) << "clock of the peripheral and its ports on";
    }
  }
  EXPECT_FALSE(spi.select_low) << "the card is deselected between operations";
}

TEST_F(SdSpiStm32, AnSpiThatNeverAnswersEndsInNoCardWithinItsTimeOuts)
{
  spi.stuck = true;
  EXPECT_EQ(disk_initialize(0), STA_NOINIT);
  EXPECT_LT(test_clock::Now(), 20000U) << "every wait is bounded";
  EXPECT_GT(fake_cop::calls, 0) << "the exchange waits serve the watchdog";
}

}  // namespace
