// A board's own clock set-up (its table in board.cpp and the shared STM32 clock code) through
// the chip's LL clock code against the RCC, PWR and flash register models: the system clock
// of the board's configuration, the wait states, the bus clocks within the chip's limits, the
// 48 MHz domain within what its peripherals take, and no clock-controller misuse on the way.
#include <gtest/gtest.h>

#include <memory>

#include "host_sim.h"
#include "nor_flash.h"
#include "reg_flash.h"
#include "stm32_board.h"
#include "stm32_sim.h"

namespace {

struct Expected {
  kvr_int32u latency;
  kvr_int32u pclk1, pclk2;  // pclk2 0: one APB bus
  kvr_int32u pclk1_max;     // the chip's limit of the first APB bus
  kvr_int32u domain48;      // F2/F4: the PLL's 48 MHz domain (VCO / Q); 0 elsewhere
};

#if defined(KVR_BOARD_IS_olimex_stm32e407)
/* SDIO needs at most 48 MHz; with Q at its reset value 4 it would get 84 MHz. */
constexpr Expected kExpected = {5U, 42000000U, 84000000U, 42000000U, 48000000U};
#elif defined(KVR_BOARD_IS_stm32f207)
constexpr Expected kExpected = {3U, 30000000U, 60000000U, 30000000U, 60000000U};  // Q left: unused
#elif defined(KVR_BOARD_IS_olimex_stm32p103) || defined(KVR_BOARD_IS_nucleo_stm32f103rb)
constexpr Expected kExpected = {2U, 36000000U, 72000000U, 36000000U, 0U};
#elif defined(KVR_BOARD_IS_stm32l476)
constexpr Expected kExpected = {4U, 80000000U, 80000000U, 80000000U, 0U};
#elif defined(KVR_BOARD_IS_stm32f091) || defined(KVR_BOARD_IS_stm32f051)
constexpr Expected kExpected = {1U, 48000000U, 0U, 48000000U, 0U};
#elif defined(KVR_BOARD_IS_stm32g071)
constexpr Expected kExpected = {2U, 64000000U, 0U, 64000000U, 0U};
#endif

class BoardClock : public ::testing::Test {
 protected:
  void SetUp() override
  {
    host::UnmapAll();
    host::ResetCore();
    flash_ = std::make_unique<host::NorFlash>(host::stm32::ChipFlash(BOOT_NVM_SIZE_KB), "flash");
    host::stm32::Install(flash_.get(), BOOT_NVM_SIZE_KB);
  }
  std::unique_ptr<host::NorFlash> flash_;
};

TEST_F(BoardClock, SetUpReachesTheConfiguredSystemClockAndWaitStates)
{
  SystemClock_Config();
  LL_RCC_ClocksTypeDef clocks{};
  LL_RCC_GetSystemClocksFreq(&clocks);
  EXPECT_EQ(clocks.SYSCLK_Frequency, BOOT_CPU_SYSTEM_SPEED_KHZ * 1000U);
  EXPECT_EQ(clocks.HCLK_Frequency, BOOT_CPU_SYSTEM_SPEED_KHZ * 1000U);
  EXPECT_EQ(SystemCoreClock, BOOT_CPU_SYSTEM_SPEED_KHZ * 1000U);
  EXPECT_EQ(clocks.PCLK1_Frequency, kExpected.pclk1);
  EXPECT_LE(clocks.PCLK1_Frequency, kExpected.pclk1_max);
  EXPECT_EQ(clocks.PCLK2_Frequency, kExpected.pclk2);
  EXPECT_EQ(LL_FLASH_GetLatency(), kExpected.latency);
  const auto &rcc = host::stm32::Rcc();
  EXPECT_TRUE(rcc.faults.empty()) << rcc.faults.front();
}

#if (KVR_STM32_FAMILY == KVR_STM32_F2) || (KVR_STM32_FAMILY == KVR_STM32_F4)
TEST_F(BoardClock, FortyEightMegahertzDomainStaysWithinItsPeripheralsLimit)
{
  SystemClock_Config();
  EXPECT_EQ(host::stm32::Rcc().Pll48Hz(Stm32HseValueHz()), kExpected.domain48);
}
#endif

}  // namespace

// The board set-up that stm32_main.cpp does, without the rest of the application.
void SystemClock_Config(void) { Stm32SystemClockConfig(boardClockTree); }
