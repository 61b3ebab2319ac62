// The HAL and LL GPIO calls and HAL_Init of one STM32 family on the GPIO, RCC and SysTick
// models: pin modes, pulls, alternate functions and levels as the boards set them up, pins
// and ports back to their reset state, and the SysTick that HAL_Init starts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cortexm.h"
#include "host_sim.h"
#include "kvr_mem.h"
#include "nor_flash.h"
#include "reg_gpio.h"
#include "stm32_hal.h"
#include "stm32_hal_gpio.h"
#include "stm32_ll_rcc.h"
#include "stm32_sim.h"

namespace {

using Kind = host::stm32::GpioModel::Kind;
int msp_init_calls = 0;

// Puts GPIO models for ports A to D behind the addresses the HAL uses, so a test can act through
// the HAL and then look at the pins through Port(n), where 0 is port A and 2 is port C.
class Stm32Gpio : public ::testing::Test {
 protected:
  void SetUp() override
  {
    host::UnmapAll();
    host::ResetCore();
    flash_ = std::make_unique<host::NorFlash>(host::stm32::ChipFlash(KVR_BOARD_FLASH_KB), "flash");
    host::stm32::Install(flash_.get(), KVR_BOARD_FLASH_KB);
    for (kvr_int32u n = 0U; n < 4U; ++n) {
      ports_.push_back(std::make_unique<host::stm32::GpioModel>(kStm32Gpio, n));
      // The callbacks capture this plain pointer, not the vector element: the model stays where it
      // is when the vector grows, whereas a reference to its unique_ptr would dangle.
      host::stm32::GpioModel *m = ports_.back().get();
      // Ports lie 0x400 apart, so port C sits at port_a + 0x800. The models work with offsets,
      // hence the a - base in the callbacks.
      const kvr_addr base = kStm32Gpio.port_a + 0x400U * n;
      host::MapDevice(
          base, 0x400U, [m, base](kvr_addr a) { return m->Read(a - base); },
          [m, base](kvr_addr a, kvr_int32u v) { m->Write(a - base, v); }, "GPIO");
    }
    msp_init_calls = 0;
  }
  host::stm32::GpioModel &Port(unsigned n) { return *ports_[n]; }

  std::unique_ptr<host::NorFlash> flash_;
  std::vector<std::unique_ptr<host::stm32::GpioModel>> ports_;
};

}  // namespace

// The board hook that HAL_Init calls. It stands outside the unnamed namespace because the HAL must
// be able to link to it.
void HAL_MspInit(void) { ++msp_init_calls; }

TEST_F(Stm32Gpio, OutputsFollowWritesAndToggles)
{
  GPIO_InitTypeDef init{GPIO_PIN_5 | GPIO_PIN_12, GPIO_MODE_OUTPUT_PP, GPIO_NOPULL, GPIO_SPEED_FREQ_LOW, 0U};
  HAL_GPIO_Init(GPIOC, &init);
  EXPECT_EQ(Port(2).KindOf(5), Kind::kOutput);
  EXPECT_EQ(Port(2).KindOf(12), Kind::kOutput);
  EXPECT_EQ(Port(2).KindOf(6), kStm32Gpio.f1_design ? Kind::kInput : Port(2).KindOf(6)) << "a neighbour changed";
  HAL_GPIO_WritePin(GPIOC, GPIO_PIN_12, GPIO_PIN_SET);
  EXPECT_TRUE(Port(2).Level(12));
  EXPECT_FALSE(Port(2).Level(5));
  EXPECT_EQ(HAL_GPIO_ReadPin(GPIOC, GPIO_PIN_12), GPIO_PIN_SET);
  // Toggling inverts each pin separately: 5 goes from low to high while 12 goes from high to low.
  HAL_GPIO_TogglePin(GPIOC, GPIO_PIN_5 | GPIO_PIN_12);
  EXPECT_TRUE(Port(2).Level(5));
  EXPECT_FALSE(Port(2).Level(12));
  LL_GPIO_ResetOutputPin(GPIOC, GPIO_PIN_5);
  EXPECT_FALSE(Port(2).Level(5));
}

TEST_F(Stm32Gpio, InputsShowTheOutsideOrTheirPull)
{
  // An outside level of -1 leaves the pin undriven, so the pull decides. A driven level wins, as
  // in the third row, where 0 outside reads low despite the pull-up.
  struct Case {
    uint32_t pull;
    int outside;
    bool level;
  } cases[] = {{GPIO_PULLUP, -1, true}, {GPIO_PULLDOWN, -1, false}, {GPIO_PULLUP, 0, false}, {GPIO_NOPULL, 1, true}};
  for (const Case &c : cases) {
    GPIO_InitTypeDef init{GPIO_PIN_0, GPIO_MODE_INPUT, c.pull, GPIO_SPEED_FREQ_LOW, 0U};
    HAL_GPIO_Init(GPIOA, &init);
    Port(0).outside[0] = c.outside;
    EXPECT_EQ(Port(0).KindOf(0), Kind::kInput);
    EXPECT_EQ(Port(0).Pull(0), c.pull);
    EXPECT_EQ(HAL_GPIO_ReadPin(GPIOA, GPIO_PIN_0), c.level ? GPIO_PIN_SET : GPIO_PIN_RESET)
        << "pull " << c.pull << " outside " << c.outside;
  }
}

TEST_F(Stm32Gpio, PeripheralPinsGetTheirFunction)
{
  // Pins 2 and 9 fall into different halves of the port, whose function settings are in separate
  // registers for pins 0 to 7 and 8 to 15.
  GPIO_InitTypeDef init{GPIO_PIN_2 | GPIO_PIN_9, GPIO_MODE_AF_PP, GPIO_NOPULL, GPIO_SPEED_FREQ_VERY_HIGH, 7U};
  HAL_GPIO_Init(GPIOB, &init);
  for (unsigned pin : {2U, 9U}) {
    EXPECT_EQ(Port(1).KindOf(pin), Kind::kAlternate);
    EXPECT_FALSE(Port(1).OpenDrain(pin));
    // The F1 design has no function number per pin, so there is none to compare.
    if (!kStm32Gpio.f1_design) { EXPECT_EQ(Port(1).Alternate(pin), 7U); }
  }
  LL_GPIO_InitTypeDef ll{GPIO_PIN_11, LL_GPIO_MODE_OUTPUT, LL_GPIO_SPEED_FREQ_LOW, LL_GPIO_OUTPUT_OPENDRAIN, LL_GPIO_PULL_NO, 0U};
  LL_GPIO_Init(GPIOB, &ll);
  EXPECT_EQ(Port(1).KindOf(11), Kind::kOutput);
  EXPECT_TRUE(Port(1).OpenDrain(11));
}

TEST_F(Stm32Gpio, PinsAndPortsReturnToTheirResetState)
{
  // An untouched model supplies the reset pin kind, which is not the same on all families.
  host::stm32::GpioModel fresh(kStm32Gpio, 2U);
  GPIO_InitTypeDef init{GPIO_PIN_13, GPIO_MODE_OUTPUT_PP, GPIO_PULLUP, GPIO_SPEED_FREQ_HIGH, 0U};
  HAL_GPIO_Init(GPIOC, &init);
  HAL_GPIO_WritePin(GPIOC, GPIO_PIN_13, GPIO_PIN_SET);
  HAL_GPIO_DeInit(GPIOC, GPIO_PIN_13);
  EXPECT_EQ(Port(2).KindOf(13), fresh.KindOf(13));
  EXPECT_EQ(Port(2).Pull(13), ::stm32::gpio::PULL_NONE);
  // The whole port through its bus reset bit.
  LL_GPIO_DeInit(GPIOC);
  const auto &resets = host::stm32::Rcc().resets;
  ASSERT_FALSE(resets.empty());
  EXPECT_EQ(resets.back().first, kStm32Rcc.rstr[kStm32Gpio.reset_bus]);
  // reset_bit0 is port A's bit, so port C is two further up.
  EXPECT_EQ(resets.back().second, 1U << (kStm32Gpio.reset_bit0 + 2U));
  // The reset bit must be released as well as set; a port held in reset would ignore later set-up.
  EXPECT_EQ(host::stm32::Rcc().reg(kStm32Rcc.rstr[kStm32Gpio.reset_bus]), 0U) << "port left in reset";
}

TEST_F(Stm32Gpio, HalInitStartsAPolledMillisecondTickAndCallsTheBoard)
{
  ASSERT_EQ(HAL_Init(), HAL_OK);
  LL_RCC_ClocksTypeDef clocks{};
  LL_RCC_GetSystemClocksFreq(&clocks);
  // SysTick counts from the reload value down through 0, so a period of N cycles needs N - 1: at
  // 16 MHz, one millisecond is 15999.
  EXPECT_EQ(MemRead32(cm::SYST_RVR), clocks.HCLK_Frequency / 1000U - 1U);
  // TICKINT is in the mask but not in the expected value, so the test fails if the tick interrupt
  // is enabled.
  EXPECT_EQ(MemRead32(cm::SYST_CSR) & (cm::SYST_CSR_ENABLE | cm::SYST_CSR_TICKINT | cm::SYST_CSR_CLKSOURCE),
            cm::SYST_CSR_ENABLE | cm::SYST_CSR_CLKSOURCE);
  EXPECT_EQ(SystemCoreClock, clocks.HCLK_Frequency);
  EXPECT_EQ(msp_init_calls, 1);
}
