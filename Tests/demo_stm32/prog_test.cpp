// One STM32 demo program on its chip's register models: the clock tree its table asks for
// (also when the bootloader left its PLL running), the vector table base and the 1 ms tick,
// the LED blinking every 500 ticks, and the reset on a CONNECT over the serial link and CAN.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "chip_models.h"
#include "cortexm.h"
#include "host_sim.h"
#include "reg_bxcan.h"
#include "reg_usart.h"
#include "stm32_rcc_regs.h"
#include "stm32_hal_can.h"
#include "stm32_ll_usart.h"
#include "stm32_prog.h"

extern "C" void SysTick_Handler(void);

namespace {

using prog_test::Rcc;
using prog_test::ThisFamily;

constexpr kvr_int32u kNone = 0xFFFFFFFFU;

// What the program's clock table must give on its chip.
struct Expect {
  const char *board;
  kvr_int32u sysclk, pclk1, latency;
  kvr_int32u pll_mask, pll_value;    // the PLL register (CFGR on F0, F1, F3)
  kvr_int32u cfgr_mask, cfgr_value;  // switch, its status and the bus dividers
  kvr_int32u cfgr2;                  // F0, F3 pre-divider, or kNone
  kvr_int32u btr;                    // CAN bit timing at 500 kbit/s, or kNone
  kvr_int32u boot_pll;               // the PLL the bootloader leaves running, or kNone
};

const Expect kExpect[] = {
    {"olimex_stm32p405", 168000000, 42000000, 5, 0x0F437FFF, 0x07405408, 0xFFFF, 0x940A, kNone, 0x00270006, 0x27405408},
    {"olimex_stm32e407", 168000000, 42000000, 5, 0x0F437FFF, 0x0740540C, 0xFFFF, 0x940A, kNone, 0x00270006, 0x2440540C},
    {"stm32f207", 120000000, 30000000, 3, 0x0F437FFF, 0x05403C19, 0xFFFF, 0x940A, kNone, 0x00250005, kNone},
    {"stm32f746", 216000000, 54000000, 7, 0x0F437FFF, 0x02406C08, 0xFFFF, 0x940A, kNone, 0x0015000B, kNone},
    {"olimexino_stm32", 72000000, 36000000, 2, 0x003F0000, 0x001D0000, 0x3FFF, 0x040A, kNone, kNone, kNone},
    {"olimex_stm32h103", 72000000, 36000000, 2, 0x003F0000, 0x001D0000, 0x3FFF, 0x040A, kNone, kNone, kNone},
    {"olimex_stm32p103", 72000000, 36000000, 2, 0x003F0000, 0x001D0000, 0x3FFF, 0x040A, kNone, 0x00140008, kNone},
    {"nucleo_stm32f103rb", 72000000, 36000000, 2, 0x003F0000, 0x001D0000, 0x3FFF, 0x040A, kNone, kNone, kNone},
    {"nucleo_stm32f303k8", 64000000, 32000000, 2, 0x003F0000, 0x00380000, 0x3FFF, 0x040A, kNone, 0x00140007, kNone},
    {"stm32l476", 80000000, 80000000, 4, 0xFFFFFFFF, 0x01000A02, 0xFFFF, 0x000F, kNone, 0x00140013, 0x01000A02},
    {"stm32f091", 48000000, 48000000, 1, 0x003F8000, 0x00290000, 0x07FF, 0x000A, 1, 0x0014000B, kNone},
    {"stm32f051", 48000000, 48000000, 1, 0x003F8000, 0x00110000, 0x07FF, 0x000A, 0, kNone, kNone},
    {"stm32g071", 64000000, 64000000, 2, 0xFFFFFFFF, 0x72024032, 0x7FFF, 0x0012, kNone, kNone, kNone},
};

const Expect &Board()
{
  for (const Expect &e : kExpect) {
    if (std::strcmp(e.board, KVR_TEST_BOARD) == 0) return e;
  }
  throw std::runtime_error("no expectations for " KVR_TEST_BOARD);
}

kvr_addr PllReg() { return (ThisFamily().pllcfgr != 0U) ? ThisFamily().pllcfgr : ThisFamily().cfgr; }
constexpr bool kF0 = (KVR_STM32_FAMILY == KVR_STM32_F0);
constexpr bool kOlderUsart = (KVR_STM32_FAMILY == KVR_STM32_F1) || (KVR_STM32_FAMILY == KVR_STM32_F2) ||
                             (KVR_STM32_FAMILY == KVR_STM32_F4);
constexpr bool kTwoCan = (KVR_STM32_FAMILY == KVR_STM32_F2) || (KVR_STM32_FAMILY == KVR_STM32_F4) ||
                         (KVR_STM32_FAMILY == KVR_STM32_F7);

bool LedLit()
{
  const bool high = (prog_test::GpioOdr(kProgBoard.led.port) & (1U << kProgBoard.led.pin)) != 0U;
  return high == (kProgBoard.led_on == GPIO_PIN_SET);
}

class Prog : public ::testing::Test {
 protected:
  void SetUp() override
  {
    host::UnmapAll();
    host::stm32::ResetUsartRegs();
    host::stm32::ResetBxCanRegs();
    host::ResetCore();
    prog_test::InstallChip();
    if (kProgBoard.uart_base != 0U) usart_ = &host::stm32::InstallUsartRegs(kProgBoard.uart_base, kOlderUsart ? stm32::USART_LAYOUT_SR : stm32::USART_LAYOUT_ISR);
    if (kProgBoard.can_base != 0U) {
      const kvr_int32u banks = kTwoCan ? stm32::CAN_FILTER_BANKS_DUAL : stm32::CAN_FILTER_BANKS_SINGLE;
      can1_ = &host::stm32::InstallBxCanRegs(CAN1_BASE, banks);
      can_ = (kProgBoard.can_base == CAN1_BASE) ? can1_ : &host::stm32::InstallBxCanRegs(kProgBoard.can_base, banks);
    }
  }
  void TearDown() override
  {
    host::stm32::ResetUsartRegs();
    host::stm32::ResetBxCanRegs();
    host::UnmapAll();
  }

  void ExpectClockTree()
  {
    const Expect &e = Board();
    EXPECT_EQ(HAL_RCC_GetSysClockFreq(), e.sysclk);
    EXPECT_EQ(HAL_RCC_GetHCLKFreq(), e.sysclk);
    EXPECT_EQ(HAL_RCC_GetPCLK1Freq(), e.pclk1);
    EXPECT_EQ(SystemCoreClock, e.sysclk);
    EXPECT_EQ(MemRead32(ThisFamily().flash_acr) & 0xFU, e.latency);
    EXPECT_EQ(Rcc(PllReg()) & e.pll_mask, e.pll_value) << std::hex << Rcc(PllReg());
    for (const std::string &fault : prog_test::State().rcc->faults) {
      ADD_FAILURE() << "RCC: " << fault;
    }
    EXPECT_EQ(Rcc(ThisFamily().cfgr) & e.cfgr_mask, e.cfgr_value) << std::hex << Rcc(ThisFamily().cfgr);
    if (e.cfgr2 != kNone) {
      EXPECT_EQ(Rcc(ThisFamily().cfgr2) & 0xFU, e.cfgr2);
    }
  }

  // Main-loop passes with one SysTick interrupt each, until the program resets or `passes` end.
  bool RunUntilReset(int passes)
  {
    try {
      for (int i = 0; i < passes; i++) {
        SysTick_Handler();
        LedToggle();
        BootComCheckActivationRequest();
      }
    } catch (const host::SystemReset &) {
      return true;
    }
    return false;
  }

  host::stm32::UsartRegs *usart_ = nullptr;
  host::stm32::BxCanRegs *can1_ = nullptr;
  host::stm32::BxCanRegs *can_ = nullptr;
};

TEST_F(Prog, ClockTreeFromTheResetClock)
{
  Init();
  ExpectClockTree();
}

TEST_F(Prog, ClockTreeOverThePllTheBootloaderLeftRunning)
{
  const Expect &e = Board();
  if (e.boot_pll == kNone) GTEST_SKIP() << "this board's bootloader resets the clock tree";
  // The bootloader's clock: wait states raised, its PLL set up and driving the core.
  const bool hse = (kProgBoard.osc.PLL.PLLSource == RCC_PLLSOURCE_HSE);
  MemWrite32(ThisFamily().flash_acr, e.latency);
  prog_test::WriteRcc(0x00U, Rcc(0x00U) | (hse ? stm32::RCC_CR_HSEON : ThisFamily().hsi_on));
  prog_test::WriteRcc(PllReg(), e.boot_pll);
  prog_test::WriteRcc(0x00U, Rcc(0x00U) | stm32::RCC_CR_PLLON);
  prog_test::WriteRcc(ThisFamily().cfgr, e.cfgr_value & ~(ThisFamily().sw_mask << ThisFamily().sws_shift));
  ASSERT_EQ(HAL_RCC_GetSysClockFreq(), e.sysclk) << "the bootloader's clock";
  Init();
  ExpectClockTree();
}

TEST_F(Prog, VectorTableAndOneMillisecondTick)
{
  Init();
  if (!kF0) {
    EXPECT_EQ(host::VectorTableOffset(), STM32_PROG_BASE);
  }
  EXPECT_EQ(MemRead32(cm::SYST_RVR), Board().sysclk / 1000U - 1U);
  EXPECT_EQ(MemRead32(cm::SYST_CSR) & 7U, cm::SYST_CSR_CLKSOURCE | cm::SYST_CSR_TICKINT | cm::SYST_CSR_ENABLE);
}

TEST_F(Prog, LedOffAfterInitThenChangesEvery500Ticks)
{
  Init();
  EXPECT_FALSE(LedLit());
  if (ThisFamily().f1) {
    const kvr_int32u cr = prog_test::GpioReg(kProgBoard.led.port, (kProgBoard.led.pin >= 8) ? 4U : 0U);
    EXPECT_EQ((cr >> (4U * (kProgBoard.led.pin % 8U))) & 0xFU, 0x2U) << "push-pull output, 2 MHz";
  } else {
    EXPECT_EQ((prog_test::GpioReg(kProgBoard.led.port, 0U) >> (2U * kProgBoard.led.pin)) & 3U, 1U) << "output";
  }
  ASSERT_EQ(TimerGet(), 0U);
  std::vector<std::pair<kvr_int32u, bool>> changes;
  bool lit = LedLit();
  for (int i = 0; i < 2100; i++) {
    SysTick_Handler();
    LedToggle();
    if (LedLit() != lit) {
      lit = LedLit();
      changes.emplace_back(TimerGet(), lit);
    }
  }
  const std::vector<std::pair<kvr_int32u, bool>> expected = {{500, true}, {1000, false}, {1500, true}, {2000, false}};
  EXPECT_EQ(changes, expected);
}

struct SerialCase {
  std::vector<kvr_int8u> bytes;
  bool resets;
};

TEST_F(Prog, SerialConnectResetsIntoTheBootloader)
{
  if (kProgBoard.uart_base == 0U) GTEST_SKIP() << "no serial activation on this board";
  Init();
  BootComInit();
  // 57600 bit/s from the USART's clock (USART6 is on APB2).
  ASSERT_NE(usart_->brr, 0U);
  const double clock = (kProgBoard.uart_base == USART6_BASE) ? HAL_RCC_GetPCLK2Freq() : Board().pclk1;
  EXPECT_NEAR(clock / usart_->brr, 57600.0, 57600.0 * 0.01);
  const SerialCase cases[] = {
      {{0x01, 0xFD}, false},             // GET_STATUS
      {{0x03, 0xFF, 0x00, 0x00}, false},  // three-byte CONNECT: the length test refuses it
      {{0x00, 0x41}, false},              // length bytes out of range
      {{0x02, 0xFF, 0x01}, true},         // CONNECT, any mode
  };
  for (const SerialCase &c : cases) {
    usart_->rx.insert(usart_->rx.end(), c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(RunUntilReset(20), c.resets) << "frame of " << c.bytes.size() << " bytes";
  }
  EXPECT_TRUE(usart_->tx.empty()) << "the program never transmits";
}

host::stm32::CanWords Frame(kvr_int32u id, bool ext, kvr_int32u dlc, kvr_int32u low)
{
  return {ext ? ((id << 3) | CAN_ID_EXT) : (id << 21), dlc, low, 0U};
}

TEST_F(Prog, CanConnectResetsIntoTheBootloader)
{
  if (kProgBoard.can_base == 0U) GTEST_SKIP() << "no CAN activation on this board";
  Init();
  BootComInit();
  EXPECT_EQ(can_->btr, Board().btr) << std::hex << can_->btr;
  EXPECT_EQ(can_->msr & 1U, 0U) << "left initialisation";
  const unsigned bank = kProgBoard.can_filter_bank;
  EXPECT_NE(can1_->fa1r & (1U << bank), 0U);
  EXPECT_EQ(can1_->bank[bank][0], 0xCCE00000U);
  EXPECT_EQ(can1_->bank[bank][1], 0xFFE00004U);
  // Frames from the bus pass the controller's filter banks first; the program's filter
  // lets only the receive identifier through, standard frames only.
  const struct {
    host::stm32::CanFrame frame;
    bool reaches_fifo, resets;
  } cases[] = {
      {{0x7E1, false, false, 2, {0xFF, 0x00}}, false, false},   // another identifier
      {{0x667, true, false, 2, {0xFF, 0x00}}, false, false},    // extended frame of the same number
      {{0x667, false, false, 3, {0xFF, 0x00, 0x00}}, true, false},  // DLC 3
      {{0x667, false, false, 1, {0xFF}}, true, false},          // DLC 1
      {{0x667, false, false, 2, {0xFF, 0x01}}, true, true},     // CONNECT, any mode
  };
  for (const auto &c : cases) {
    can_->BusFrame(c.frame);
    EXPECT_EQ(can_->Fifo0().size(), c.reaches_fifo ? 1U : 0U) << "identifier " << std::hex << c.frame.id;
    EXPECT_EQ(RunUntilReset(5), c.resets);
    EXPECT_TRUE(can_->Fifo0().empty()) << "every frame is taken out of FIFO 0";
  }
}

TEST_F(Prog, CanRateWithoutTimingLeavesCanUnconfigured)
{
  if (kProgBoard.can_base == 0U) GTEST_SKIP() << "no CAN activation on this board";
  Init();
  // A CAN clock no timing row fits: the core on the HSI, APB1 divided by 16.
  const prog_test::Family &f = ThisFamily();
  const bool l4 = (KVR_STM32_FAMILY == KVR_STM32_L4);
  const unsigned ppre1_shift = (f.rcc == 0x40023800U) ? 10U : 8U;
  const kvr_int32u sw = l4 ? 1U : 0U;
  prog_test::WriteRcc(f.cfgr, sw | (7U << ppre1_shift));
  ASSERT_LT(HAL_RCC_GetPCLK1Freq(), 4000000U);
  const kvr_int32u btr = can_->btr, mcr = can_->mcr;
  BootComInit();
  EXPECT_EQ(can_->btr, btr);
  EXPECT_EQ(can_->mcr, mcr);
  can_->PushFifo(0U, Frame(0x667, false, 2, 0x00FFU));
  EXPECT_FALSE(RunUntilReset(5));
}

}  // namespace
