// The LL SPI calls of one STM32 family on the SPI model with an SD card on the bus: the
// card layer's master set-up, both bit rates from the bus clock, bytes exchanged with the
// card, the rate change, and what an unread receive register does (the stale byte that lags
// every later exchange until DR is read).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host_sim.h"
#include "reg_spi.h"
#include "sd_card_model.h"
#include "stm32_ll_spi.h"

namespace {

constexpr bool kFifo = !(KVR_STM32_FAMILY == KVR_STM32_F1 || KVR_STM32_FAMILY == KVR_STM32_F2 ||
                         KVR_STM32_FAMILY == KVR_STM32_F4);

class Stm32Spi : public ::testing::Test {
 protected:
  void SetUp() override
  {
    host::UnmapAll();
    host::ResetCore();
    spi_ = std::make_unique<host::stm32::SpiModel>(kFifo);
    host::stm32::SpiModel *m = spi_.get();
    constexpr kvr_addr base = stm32::SPI2_BASE;
    host::MapDeviceSized(
        base, 0x400U, [m](kvr_addr a, unsigned size) { return m->Read(a - base, size); },
        [m](kvr_addr a, kvr_int32u v, unsigned size) { m->Write(a - base, v, size); }, "SPI2");
    card_ = std::make_unique<host::SdCardModel>(std::vector<kvr_int8u>(512U * 64U, 0U));
    m->peer = [this](kvr_int8u out) { return card_->Exchange(out); };
  }
  void TearDown() override { EXPECT_TRUE(spi_->faults.empty()) << spi_->faults.front(); }

  // The card layer's set-up: master, full duplex, 8 bits, mode 0, MSB first, software select.
  void InitAsCardLayer(uint32_t rate)
  {
    LL_SPI_InitTypeDef init{LL_SPI_FULL_DUPLEX, LL_SPI_MODE_MASTER, LL_SPI_DATAWIDTH_8BIT, LL_SPI_POLARITY_LOW,
                            LL_SPI_PHASE_1EDGE, LL_SPI_NSS_SOFT, rate, LL_SPI_MSB_FIRST,
                            LL_SPI_CRCCALCULATION_DISABLE, 7U};
    ASSERT_EQ(LL_SPI_Init(SPI2, &init), 0U);
    LL_SPI_Enable(SPI2);
  }
  kvr_int8u Exchange(kvr_int8u out)
  {
    LL_SPI_TransmitData8(SPI2, out);
    while (LL_SPI_IsActiveFlag_RXNE(SPI2) == 0U) {
    }
    return LL_SPI_ReceiveData8(SPI2);
  }
  // CMD0 as the card layer frames it; returns the first response byte with bit 7 clear.
  kvr_int8u GoIdle()
  {
    card_->Select(true);
    for (kvr_int8u b : {0x40, 0, 0, 0, 0, 0x95}) (void)Exchange(b);
    kvr_int8u r = 0xFFU;
    for (int i = 0; i < 10 && (r & 0x80U) != 0U; ++i) r = Exchange(0xFFU);
    return r;
  }

  std::unique_ptr<host::stm32::SpiModel> spi_;
  std::unique_ptr<host::SdCardModel> card_;
};

}  // namespace

TEST_F(Stm32Spi, CardLayerSetUpIsAMasterInModeZeroWithEightBitFrames)
{
  InitAsCardLayer(LL_SPI_BAUDRATEPRESCALER_DIV128);
  using namespace stm32::spi;
  EXPECT_EQ(spi_->cr1 & (CR1_MSTR | CR1_SSM | CR1_SSI | CR1_SPE | CR1_CPOL | CR1_CPHA | CR1_LSBFIRST | CR1_DFF),
            CR1_MSTR | CR1_SSM | CR1_SSI | CR1_SPE);
  EXPECT_FALSE(spi_->mode_fault);
  if (kFifo) { EXPECT_EQ(spi_->cr2 & (CR2_DS | CR2_FRXTH), (7U << CR2_DS_SHIFT) | CR2_FRXTH); }
  EXPECT_EQ(GoIdle(), 0x01U) << "the card did not answer CMD0 with idle";
  for (kvr_int32u d : spi_->frame_divisors) EXPECT_EQ(d, 128U);
}

TEST_F(Stm32Spi, RateChangeTakesEffectForTheFollowingFrames)
{
  InitAsCardLayer(LL_SPI_BAUDRATEPRESCALER_DIV256);
  (void)Exchange(0xFFU);
  LL_SPI_SetBaudRatePrescaler(SPI2, LL_SPI_BAUDRATEPRESCALER_DIV4);
  (void)Exchange(0xFFU);
  EXPECT_EQ(spi_->frame_divisors, (std::vector<kvr_int32u>{256U, 4U}));
  EXPECT_NE(spi_->cr1 & stm32::spi::CR1_SPE, 0U) << "left disabled";
}

TEST_F(Stm32Spi, UnreadReceiveRegisterMakesLaterExchangesLag)
{
  kvr_int8u next = 0U;  // a device that answers every frame with its number
  spi_->peer = [&next](kvr_int8u) { return ++next; };
  InitAsCardLayer(LL_SPI_BAUDRATEPRESCALER_DIV128);
  const auto train = [this](bool read_dr) {
    for (int i = 0; i < 10; ++i) {
      LL_SPI_TransmitData8(SPI2, 0xFFU);
      while (LL_SPI_IsActiveFlag_RXNE(SPI2) == 0U) {
      }
      if (read_dr) (void)LL_SPI_ReceiveData8(SPI2);
    }
  };
  // A clock train that waits for RXNE but never reads DR: overrun, and the next exchange
  // returns a byte of the train instead of the device's answer to it.
  train(false);
  EXPECT_EQ(LL_SPI_IsActiveFlag_OVR(SPI2), 1U);
  EXPECT_EQ(Exchange(0xFFU), 1U) << "expected the stale first byte of the train";
  // The older design is in step again after that one byte; the FIFO keeps lagging.
  const kvr_int8u second = Exchange(0xFFU);
  if (kFifo) {
    EXPECT_NE(second, next) << "the FIFO design should still lag";
  } else {
    EXPECT_EQ(second, next);
  }
  // Reading DR after each train byte keeps every exchange in step.
  while (LL_SPI_IsActiveFlag_RXNE(SPI2) != 0U) (void)LL_SPI_ReceiveData8(SPI2);
  LL_SPI_ClearFlag_OVR(SPI2);
  EXPECT_EQ(LL_SPI_IsActiveFlag_OVR(SPI2), 0U);
  train(true);
  EXPECT_EQ(LL_SPI_IsActiveFlag_OVR(SPI2), 0U);
  const kvr_int8u got = Exchange(0xFFU);
  EXPECT_EQ(got, next);
}

TEST_F(Stm32Spi, ConfigurationOfAnEnabledSpiIsRefused)
{
  InitAsCardLayer(LL_SPI_BAUDRATEPRESCALER_DIV2);
  LL_SPI_InitTypeDef init{};
  EXPECT_EQ(LL_SPI_Init(SPI2, &init), 1U);
  EXPECT_NE(spi_->cr1 & stm32::spi::CR1_MSTR, 0U);
}
