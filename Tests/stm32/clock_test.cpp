// The clock set-up of one STM32 board through the chip's LL RCC, PWR and flash latency code
// against the RCC, PWR and flash register models: the board's clock recipe (oscillator, PLL,
// prescalers, wait states, in the order the boards use) reaches its system and bus clocks
// and wait states; LL_RCC_GetSystemClocksFreq computes them back from the registers; and the
// USART divider and the CAN bit timing the transports derive from those frequencies are the
// ones that give 57600 bit/s and 500 kbit/s on that board.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "can_timing.h"
#include "host_sim.h"
#include "nor_flash.h"
#include "reg_family.h"
#include "stm32_ll_rcc.h"
#include "stm32_ll_usart.h"
#include "stm32_sim.h"

namespace {

// A crystal is driven by the chip's own oscillator circuit, while bypass takes a ready-made clock
// on the input pin. HSI rows need no external source and leave hse_hz at 0.
enum class Osc { kHseCrystal, kHseBypass, kHsi };

// One board's recipe, followed by the results it must reach. The expected values are written out
// rather than computed, so an error in the clock code cannot hide in the test. A new board needs a
// row whose name equals KVR_BOARD_NAME.
struct BoardClock {
  const char *board;
  kvr_int32u hse_hz;
  Osc osc;
  // For stm32f091, 8 MHz * 12 / 2 = 48 MHz; for olimex_stm32p405, 8 MHz / 8 * 336 / 2 = 168 MHz;
  // for stm32g071, the 16 MHz HSI / 4 * 64 / 4 = 64 MHz.
  kvr_int32u a, b, c;  // PLL: F0 mul/prediv, F1/F3 mul, F2/F4/F7 M/N/P, G0/L4 M/N/R
  // The VCO clock divided by Q must give 48 MHz: 336 / 7 and 432 / 9 both do.
  kvr_int32u q;        // F7: 48 MHz domain Q (0: left)
  kvr_int32u latency;
  // Register codes, not divisors: 0 leaves the clock undivided, 4 halves it and 5 quarters it.
  // With 168 MHz, code 5 gives 42 MHz and code 4 gives 84 MHz.
  kvr_int32u ahb, apb1, apb2;  // prescaler codes
  // pclk2 is 0 on the F0 and G0 rows, where there is one APB clock to report.
  kvr_int32u sysclk, hclk, pclk1, pclk2;
  kvr_addr usart;
  // The USART's bus clock over 57600, rounded to nearest: 42 MHz gives 729.2, so 0x2D9, and 54 MHz
  // gives 937.5, so 0x3AA. USART6 of olimex_stm32e407 runs from the 84 MHz APB2, hence 0x5B2.
  kvr_int32u brr;  // at 57600 bit/s (0: the board has no serial transport)
  kvr_int32u btr;  // CAN at 500 kbit/s: SJW 1, tseg1, tseg2, prescaler (0: no CAN)
};

// The boards' clock tables, and the dividers the fact sheets derive from them.
constexpr BoardClock kBoards[] = {
    {"stm32f091", 8000000U, Osc::kHseBypass, 12U, 2U, 0U, 0U, 1U, 0U, 0U, 0U, 48000000U, 48000000U, 48000000U, 0U,
     USART2_BASE, 0x341U, 0x0014000BU},
    {"stm32f051", 8000000U, Osc::kHseBypass, 6U, 1U, 0U, 0U, 1U, 0U, 0U, 0U, 48000000U, 48000000U, 48000000U, 0U,
     USART2_BASE, 0x341U, 0U},
    {"stm32g071", 0U, Osc::kHsi, 4U, 64U, 4U, 0U, 2U, 0U, 0U, 0U, 64000000U, 64000000U, 64000000U, 0U, USART2_BASE,
     0x457U, 0U},
    {"olimexino_stm32", 8000000U, Osc::kHseCrystal, 9U, 1U, 0U, 0U, 2U, 0U, 4U, 0U, 72000000U, 72000000U, 36000000U,
     72000000U, USART2_BASE, 0U, 0U},
    {"olimex_stm32p103", 8000000U, Osc::kHseCrystal, 9U, 1U, 0U, 0U, 2U, 0U, 4U, 0U, 72000000U, 72000000U, 36000000U,
     72000000U, USART2_BASE, 0x271U, 0x00140008U},
    {"olimex_stm32h103", 8000000U, Osc::kHseCrystal, 9U, 1U, 0U, 0U, 2U, 0U, 4U, 0U, 72000000U, 72000000U, 36000000U,
     72000000U, USART2_BASE, 0U, 0U},
    {"nucleo_stm32f103rb", 8000000U, Osc::kHseBypass, 9U, 1U, 0U, 0U, 2U, 0U, 4U, 0U, 72000000U, 72000000U,
     36000000U, 72000000U, USART2_BASE, 0x271U, 0U},
    {"stm32f207", 25000000U, Osc::kHseCrystal, 25U, 240U, 2U, 0U, 3U, 0U, 5U, 4U, 120000000U, 120000000U, 30000000U,
     60000000U, USART3_BASE, 0x209U, 0x00250005U},
    {"stm32f303", 8000000U, Osc::kHseBypass, 9U, 1U, 0U, 0U, 2U, 0U, 4U, 0U, 72000000U, 72000000U, 36000000U,
     72000000U, USART2_BASE, 0U, 0U},
    {"olimex_stm32p405", 8000000U, Osc::kHseCrystal, 8U, 336U, 2U, 7U, 5U, 0U, 5U, 4U, 168000000U, 168000000U,
     42000000U, 84000000U, USART2_BASE, 0x2D9U, 0x00270006U},
    {"olimex_stm32e407", 12000000U, Osc::kHseCrystal, 12U, 336U, 2U, 7U, 5U, 0U, 5U, 4U, 168000000U, 168000000U,
     42000000U, 84000000U, USART6_BASE, 0x5B2U, 0x00270006U},
    {"stm32l476", 0U, Osc::kHsi, 1U, 10U, 2U, 0U, 4U, 0U, 0U, 0U, 80000000U, 80000000U, 80000000U, 80000000U,
     USART2_BASE, 0x56DU, 0x00140013U},
    {"stm32f746", 8000000U, Osc::kHseBypass, 8U, 432U, 2U, 9U, 7U, 0U, 5U, 4U, 216000000U, 216000000U, 54000000U,
     108000000U, USART3_BASE, 0x3AAU, 0x0015000BU},
};

// Returns null for a name without a row. SetUp turns that into a failure, while Stm32HseValueHz
// falls back to a default.
const BoardClock *ThisBoard()
{
  for (const BoardClock &b : kBoards) {
    if (std::strcmp(b.board, KVR_BOARD_NAME) == 0) return &b;
  }
  return nullptr;
}

// The board's recipe in the boards' order: wait states (read back), regulator, oscillator,
// PLL, prescalers and switch (L4: switch first), core clock variable.
void ConfigureClocks(const BoardClock &b)
{
  // The wait states come before any speed-up: at the new frequency the flash could not deliver
  // instructions in time with the reset setting.
  LL_FLASH_SetLatency(b.latency);
  // A failed ASSERT leaves this function but not the calling test, which then goes on with the
  // clocks unconfigured and fails further checks.
  ASSERT_EQ(LL_FLASH_GetLatency(), b.latency) << "wait states did not read back";
#if (KVR_STM32_FAMILY == KVR_STM32_F4) || (KVR_STM32_FAMILY == KVR_STM32_F7) || (KVR_STM32_FAMILY == KVR_STM32_L4)
  LL_PWR_SetRegulVoltageScaling(LL_PWR_REGU_VOLTAGE_SCALE1);
#if (KVR_STM32_FAMILY == KVR_STM32_L4)
  while (LL_PWR_IsActiveFlag_VOS() != 0U) {
  }
#endif
#if (KVR_STM32_FAMILY == KVR_STM32_F7)
  // The F7 needs over-drive to reach 216 MHz. It is enabled, awaited, and only then switched to,
  // with a second wait for the switch.
  LL_PWR_EnableOverDriveMode();
  while (LL_PWR_IsActiveFlag_OD() == 0U) {
  }
  LL_PWR_EnableOverDriveSwitching();
  while (LL_PWR_IsActiveFlag_ODSW() == 0U) {
  }
#endif
#endif
  if (b.osc == Osc::kHsi) {
    LL_RCC_HSI_Enable();
    while (LL_RCC_HSI_IsReady() == 0U) {
    }
#if (KVR_STM32_FAMILY == KVR_STM32_L4)
    LL_RCC_HSI_SetCalibTrimming(16U);
#endif
  } else {
    // Bypass must be chosen while the HSE is still off, since the bit cannot be changed once the
    // oscillator runs.
    if (b.osc == Osc::kHseBypass) LL_RCC_HSE_EnableBypass();
    LL_RCC_HSE_Enable();
    while (LL_RCC_HSE_IsReady() == 0U) {
    }
  }
  const kvr_int32u source = (b.osc == Osc::kHsi) ? LL_RCC_PLLSOURCE_HSI : LL_RCC_PLLSOURCE_HSE;
#if (KVR_STM32_FAMILY == KVR_STM32_F0) || (KVR_STM32_FAMILY == KVR_STM32_F1) || (KVR_STM32_FAMILY == KVR_STM32_F3)
  LL_RCC_PLL_ConfigDomain_SYS(source, b.a, b.b);
#elif (KVR_STM32_FAMILY == KVR_STM32_G0) || (KVR_STM32_FAMILY == KVR_STM32_L4)
  LL_RCC_PLL_ConfigDomain_SYS(source, b.a, b.b, b.c);
#else
  // Both calls pass the same source, M and N because the two outputs share one VCO; differing
  // values would let the later call upset the earlier domain.
  if (b.q != 0U) LL_RCC_PLL_ConfigDomain_48M(source, b.a, b.b, b.q);
  LL_RCC_PLL_ConfigDomain_SYS(source, b.a, b.b, b.c);
#endif
  LL_RCC_PLL_Enable();
#if (KVR_STM32_FAMILY == KVR_STM32_G0) || (KVR_STM32_FAMILY == KVR_STM32_L4)
  // On these families the PLL's R output has its own enable. Without it the PLL locks but delivers
  // no system clock.
  LL_RCC_PLL_EnableDomain_SYS();
#endif
  while (LL_RCC_PLL_IsReady() == 0U) {
  }
  const auto prescalers = [&b] {
    LL_RCC_SetAHBPrescaler(b.ahb);
    LL_RCC_SetAPB1Prescaler(b.apb1);
#if (KVR_STM32_FAMILY != KVR_STM32_F0) && (KVR_STM32_FAMILY != KVR_STM32_G0)
    LL_RCC_SetAPB2Prescaler(b.apb2);
#endif
  };
  // Dividing before the switch keeps APB1 within its limit: at 72 MHz, code 4 has to be in place
  // already for the bus to start at 36 MHz. The L4 row uses undivided buses, so the later call
  // does not change its speeds.
  if (KVR_STM32_FAMILY != KVR_STM32_L4) prescalers();
  LL_RCC_SetSysClkSource(LL_RCC_SYS_CLKSOURCE_PLL);
  while (LL_RCC_GetSysClkSource() != LL_RCC_SYS_CLKSOURCE_STATUS_PLL) {
  }
  if (KVR_STM32_FAMILY == KVR_STM32_L4) prescalers();
  // The variable takes the table's value, not one read from the registers; the register side is
  // checked through LL_RCC_GetSystemClocksFreq.
  LL_SetSystemCoreClock(b.hclk);
}

// Each test gets new register models in their reset state. The fixture owns the flash model, and
// the installed chip is handed a plain pointer to it.
class Stm32Clock : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // Mappings from the previous test are removed first, because the models behind them died with
    // that test's fixture.
    host::UnmapAll();
    host::ResetCore();
    flash_ = std::make_unique<host::NorFlash>(host::stm32::ChipFlash(KVR_BOARD_FLASH_KB), "flash");
    host::stm32::Install(flash_.get(), KVR_BOARD_FLASH_KB);
    board_ = ThisBoard();
    // A fatal failure in SetUp keeps the test body from running, so the tests may dereference
    // board_ unchecked.
    ASSERT_NE(board_, nullptr) << "no clock table for " << KVR_BOARD_NAME;
  }
  std::unique_ptr<host::NorFlash> flash_;
  const BoardClock *board_ = nullptr;
};

}  // namespace

// The board's crystal or external clock, as a board with another HSE than 8 MHz gives it.
uint32_t Stm32HseValueHz(void)
{
  // Frequencies computed from the registers depend on this value. With 8 MHz assumed for the 25
  // MHz stm32f207, its 120 MHz would come out as 38.4 MHz. HSI boards have 0 in the table and get
  // the default.
  const BoardClock *b = ThisBoard();
  return (b != nullptr && b->hse_hz != 0U) ? b->hse_hz : 8000000U;
}

TEST_F(Stm32Clock, ResetClockIsTheInternalOscillator)
{
  LL_RCC_ClocksTypeDef clocks{};
  LL_RCC_GetSystemClocksFreq(&clocks);
  // The L4 wakes up on its 4 MHz MSI, the F0, F1 and F3 on an 8 MHz HSI, the others on a 16 MHz
  // one. The buses are undivided at reset, so PCLK1 is the same.
  const kvr_int32u reset_hz = (KVR_STM32_FAMILY == KVR_STM32_L4) ? 4000000U
                              : (KVR_STM32_FAMILY == KVR_STM32_F0 || KVR_STM32_FAMILY == KVR_STM32_F1 ||
                                 KVR_STM32_FAMILY == KVR_STM32_F3)
                                  ? 8000000U
                                  : 16000000U;
  EXPECT_EQ(clocks.SYSCLK_Frequency, reset_hz);
  EXPECT_EQ(clocks.PCLK1_Frequency, reset_hz);
}

TEST_F(Stm32Clock, BoardRecipeReachesItsClocksAndWaitStates)
{
  ConfigureClocks(*board_);
  LL_RCC_ClocksTypeDef clocks{};
  LL_RCC_GetSystemClocksFreq(&clocks);
  EXPECT_EQ(clocks.SYSCLK_Frequency, board_->sysclk);
  EXPECT_EQ(clocks.HCLK_Frequency, board_->hclk);
  EXPECT_EQ(clocks.PCLK1_Frequency, board_->pclk1);
  EXPECT_EQ(clocks.PCLK2_Frequency, board_->pclk2);
  EXPECT_EQ(host::stm32::Flash().acr & 0xFU, board_->latency) << "flash latency in ACR";
  EXPECT_EQ(SystemCoreClock, board_->hclk);
  // The message operand is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(host::stm32::Rcc().faults.empty()) << host::stm32::Rcc().faults.front();
}

TEST_F(Stm32Clock, SerialAndCanDividersFollowTheComputedClocks)
{
  ConfigureClocks(*board_);
  if (board_->brr != 0U) {
    host::stm32::UsartRegs &usart = host::stm32::InstallFamilyUsart(board_->usart);
    LL_USART_InitTypeDef init{};
    init.BaudRate = 57600U;
    init.TransferDirection = LL_USART_DIRECTION_TX_RX;
    ASSERT_EQ(LL_USART_Init(reinterpret_cast<USART_TypeDef *>(static_cast<uintptr_t>(board_->usart)), &init), SUCCESS);
    EXPECT_EQ(usart.brr, board_->brr) << "USART divider for 57600 bit/s";
  }
  if (board_->btr != 0U) {
    LL_RCC_ClocksTypeDef clocks{};
    LL_RCC_GetSystemClocksFreq(&clocks);
    kvr_int16u prescaler = 0U;
    kvr_int8u tseg1 = 0U, tseg2 = 0U;
    // Both rates are in kHz. For olimex_stm32p405, 42000 / (7 * (1 + 8 + 3)) = 500, so the
    // prescaler is 7 and the segments are 8 and 3.
    ASSERT_EQ(CanTimingSearch(clocks.PCLK1_Frequency / 1000U, 500U, &prescaler, &tseg1, &tseg2), 1U);
    // The register fields hold each value less one: 2 << 20, 7 << 16 and 6 make 0x00270006. The
    // SJW field stays 0, which means one quantum.
    const kvr_int32u btr = ((tseg2 - 1U) << 20) | ((tseg1 - 1U) << 16) | (prescaler - 1U);
    EXPECT_EQ(btr, board_->btr) << "CAN bit timing for 500 kbit/s";
  }
}

TEST_F(Stm32Clock, ClockResetReturnsToTheInternalOscillatorWithPllAndHseOff)
{
  ConfigureClocks(*board_);
  LL_RCC_DeInit();
  const auto &rcc = host::stm32::Rcc();
  EXPECT_EQ(rcc.reg(0x00U) & (stm32::RCC_CR_PLLON | stm32::RCC_CR_HSEON | stm32::RCC_CR_HSEBYP), 0U);
  LL_RCC_ClocksTypeDef clocks{};
  LL_RCC_GetSystemClocksFreq(&clocks);
  // The limit lies above all the reset clocks (4, 8 or 16 MHz) and below every board's configured
  // speed. Equal system and APB1 clocks show that the prescalers are cleared too.
  EXPECT_LT(clocks.SYSCLK_Frequency, 20000000U);
  EXPECT_EQ(clocks.SYSCLK_Frequency, clocks.PCLK1_Frequency);
  // Layouts without a PLLCFGR register have nothing to compare here.
  if (rcc.layout.pllcfgr != stm32::RCC_NONE) { EXPECT_EQ(rcc.reg(rcc.layout.pllcfgr), rcc.layout.pllcfgr_reset); }
  EXPECT_EQ(LL_FLASH_GetLatency(), board_->latency) << "the wait states stay";
  EXPECT_TRUE(rcc.faults.empty()) << rcc.faults.front();
}

TEST_F(Stm32Clock, PllIsNotReconfiguredWhileItRuns)
{
  ConfigureClocks(*board_);
  LL_RCC_ClocksTypeDef before{};
  LL_RCC_GetSystemClocksFreq(&before);
#if (KVR_STM32_FAMILY == KVR_STM32_F0) || (KVR_STM32_FAMILY == KVR_STM32_F1) || (KVR_STM32_FAMILY == KVR_STM32_F3)
  LL_RCC_PLL_ConfigDomain_SYS(LL_RCC_PLLSOURCE_HSE, 2U, 1U);
#else
  LL_RCC_PLL_ConfigDomain_SYS(LL_RCC_PLLSOURCE_HSI, 2U, 50U, 8U);
#endif
  LL_RCC_ClocksTypeDef after{};
  LL_RCC_GetSystemClocksFreq(&after);
  EXPECT_EQ(after.SYSCLK_Frequency, before.SYSCLK_Frequency);
  // Here a recorded fault is the expected outcome: the model notes the attempt to change a running
  // PLL, and the unchanged frequency shows that the settings did not take effect.
  EXPECT_FALSE(host::stm32::Rcc().faults.empty());
}
