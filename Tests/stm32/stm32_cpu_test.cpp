// CPU control and the millisecond timer of one STM32 family on the simulated chip: SysTick
// reload, polled time, HAL tick, memory copy, and the start of the user program (call order,
// vector table, F0 RAM copy and remap, and staying fully working when it does not start).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "boot.h"
#include "cortexm.h"
#include "family.h"
#include "flash.h"
#include "host_sim.h"
#include "kvr_mem.h"
#include "nor_flash.h"
#include "reg_family.h"
#include "reg_rcc.h"
#include "stm32_com.h"
#include "stm32_board_fakes.h"
#include "stm32_hal.h"
#include "stm32_sim.h"

namespace {

constexpr kvr_addr kBase = KVR_BOARD_USER_BASE;
constexpr kvr_int32u kFlashKb = KVR_BOARD_FLASH_KB;
constexpr kvr_addr kRam = 0x20000000U;
constexpr kvr_addr kEntry = KVR_BOARD_USER_BASE + 0x201U;  // a Thumb address inside the program

kvr_int8u ram[0x10000];

class Stm32Cpu : public ::testing::Test {
 protected:
  void SetUp() override
  {
    host::UnmapAll();
    host::ResetCore();
    host::SetCoreClockHz(KVR_BOARD_KHZ * 1000U);
    flash_ = std::make_unique<host::NorFlash>(host::stm32::ChipFlash(kFlashKb), "flash");
    host::stm32::Install(flash_.get(), kFlashKb);
    std::fill(std::begin(ram), std::end(ram), 0x00U);
    host::MapMemory(kRam, sizeof ram, ram, "ram");
#if (KVR_STM32_FAMILY != KVR_STM32_F3)
    // In its reset state (disabled) until a test sets the serial transport up.
    host::stm32::InstallFamilyUsart(stm32UsartPort.usart_base[BOOT_COM_RS232_CHANNEL_INDEX]);
#endif
    fakes::Reset();
    CpuInit();
    TimerInit();
    NvmInit();
  }
  void TearDown() override { flash_.reset(); }

  // A user program whose vector table carries kEntry as its reset handler, programmed the way
  // the host does it.
  void ProgramUserProgram()
  {
    ASSERT_EQ(NvmErase(kBase, FLASH_WRITE_BLOCK_SIZE), KVR_TRUE);
    std::vector<kvr_int8u> table(FLASH_WRITE_BLOCK_SIZE);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<kvr_int8u>(i * 3U + 1U);
    for (unsigned i = 0; i < 4U; ++i) {
      table[i] = static_cast<kvr_int8u>(0x20004000U >> (8U * i));
      table[4U + i] = static_cast<kvr_int8u>(kEntry >> (8U * i));
    }
    for (kvr_int32u off = 0; off < table.size(); off += 62U) {
      const kvr_int32u n = std::min<kvr_int32u>(62U, static_cast<kvr_int32u>(table.size()) - off);
      ASSERT_EQ(NvmWrite(kBase + off, n, &table[off]), KVR_TRUE);
    }
    ASSERT_EQ(NvmDone(), KVR_TRUE);
    ASSERT_EQ(NvmVerifyChecksum(), KVR_TRUE);
    host::stm32::State().calls.clear();
  }

  // Everything the bootloader needs still works after a start attempt that returned.
  void ExpectStillInBootloader(kvr_addr vtor_before)
  {
    const std::vector<std::string> expected_tail =
        BOOT_COM_DEFERRED_INIT_ENABLE > 0 ? std::vector<std::string>{"ComDeferredInit"} : std::vector<std::string>{};
    auto calls = host::stm32::State().calls;
    if (!calls.empty() && calls.front() == "CpuUserProgramStartHook") calls.erase(calls.begin());
    EXPECT_EQ(calls, expected_tail);
    EXPECT_TRUE(host::IrqMasked());
    EXPECT_EQ(host::VectorTableOffset(), vtor_before);
    const kvr_int32u t = TimerGet();
    host::AdvanceMs(1);
    EXPECT_EQ(TimerGet(), t + 1U) << "timer stopped";
    // The write buffers are untouched and programming still works.
    kvr_int8u byte[1] = {0x42U};
    EXPECT_EQ(NvmErase(kBase + FLASH_WRITE_BLOCK_SIZE, 1U), KVR_TRUE);
    EXPECT_EQ(NvmWrite(kBase + FLASH_WRITE_BLOCK_SIZE, 1U, byte), KVR_TRUE);
  }

  std::unique_ptr<host::NorFlash> flash_;
};

TEST_F(Stm32Cpu, SysTickRunsOneMillisecondPerPeriodWithoutInterrupt)
{
  EXPECT_EQ(cm::Reg(cm::SYST_RVR), static_cast<kvr_int32u>(KVR_BOARD_KHZ - 1));
  EXPECT_EQ(cm::Reg(cm::SYST_CSR) & ~cm::SYST_CSR_COUNTFLAG, cm::SYST_CSR_ENABLE | cm::SYST_CSR_CLKSOURCE);
  EXPECT_EQ(TimerGet(), 0U);
  host::AdvanceUs(999);
  EXPECT_EQ(TimerGet(), 0U);
  host::AdvanceUs(1);
  EXPECT_EQ(TimerGet(), 1U);
  EXPECT_EQ(HAL_GetTick(), 1U);
}

TEST_F(Stm32Cpu, TimeAdvancesAtMostOneMillisecondPerPoll)
{
  // A loop that polls only every 5 ms: a 500 ms window lasts 2.5 s of real time.
  for (int i = 0; i < 100; ++i) {
    host::AdvanceMs(5);
    TimerUpdate();
  }
  EXPECT_EQ(TimerGet(), 100U);
  EXPECT_EQ(TimerGet(), 100U) << "a poll without a new period counted";
}

TEST_F(Stm32Cpu, TimerInitRestartsFromZeroAndTimerResetStopsSysTick)
{
  host::AdvanceMs(1);
  ASSERT_EQ(TimerGet(), 1U);
  TimerInit();
  EXPECT_EQ(TimerGet(), 0U);
  TimerReset();
  EXPECT_EQ(cm::Reg(cm::SYST_CSR), 0U);
}

TEST_F(Stm32Cpu, CpuInitMasksInterrupts)
{
  CpuIrqEnable();
  EXPECT_FALSE(host::IrqMasked());
  CpuInit();
  EXPECT_TRUE(host::IrqMasked());
}

TEST_F(Stm32Cpu, MemCopyCopiesEveryByteAndServesTheWatchdogPerByte)
{
  static kvr_int8u src[0x10000];
  for (std::size_t i = 0; i < sizeof src; ++i) src[i] = static_cast<kvr_int8u>(i ^ (i >> 8));
  fakes::cop_services = 0;
  CpuMemCopy(kRam, MemAddrOf(src), 0U);
  EXPECT_EQ(fakes::cop_services, 0);
  EXPECT_EQ(ram[0], 0U);
  CpuMemCopy(kRam + 1U, MemAddrOf(src), 0xFFFFU);
  EXPECT_EQ(fakes::cop_services, 0xFFFF);
  EXPECT_EQ(ram[0], 0U);
  EXPECT_TRUE(std::equal(src, src + 0xFFFF, ram + 1));
}

TEST_F(Stm32Cpu, ValidProgramStartsWithItsVectorTableActive)
{
  ProgramUserProgram();
  try {
    CpuStartUserProgram();
    FAIL() << "returned with a valid program";
  } catch (const host::ProgramStarted &started) {
    EXPECT_EQ(started.entry, kEntry);
  }
  const auto &chip = host::stm32::State();
  EXPECT_EQ(chip.calls, (std::vector<std::string>{"CpuUserProgramStartHook", "ComFree", "HAL_MspDeInit"}));
  EXPECT_FALSE(chip.systick_ran_at_deinit) << "SysTick must stop before the peripherals are reset";
  // HAL_DeInit pulsed every bus reset register.
  const auto &rcc = host::stm32::Rcc();
  for (kvr_addr rstr : rcc.layout.rstr) {
    if (rstr == stm32::RCC_NONE) continue;
    EXPECT_TRUE(std::any_of(rcc.resets.begin(), rcc.resets.end(), [rstr](const auto &r) { return r.first == rstr; }))
        << "no reset pulse on RCC offset 0x" << std::hex << rstr;
    EXPECT_EQ(rcc.reg(rstr), 0U) << "a peripheral left in reset";
  }
  EXPECT_EQ(cm::Reg(cm::SYST_CSR), 0U);
  EXPECT_FALSE(host::IrqMasked());
  if (kStm32Family.vectors == tStm32VectorTable::kRamCopy) {
    // F0: the first 0xC0 bytes in RAM, RAM mapped at 0, the SYSCFG clock on for it.
    EXPECT_TRUE(std::equal(ram, ram + 0xC0, flash_->Bytes().begin() + (kBase - flash_->Base())));
    EXPECT_EQ(ram[0xC0], 0U) << "copied more than the vector table";
    EXPECT_EQ(chip.syscfg & stm32::SYSCFG_CFGR1_MEM_MODE, stm32::SYSCFG_CFGR1_MEM_MODE_SRAM);
    EXPECT_EQ(host::VectorTableOffset(), 0U);
  } else {
    EXPECT_EQ(host::VectorTableOffset(), kBase);
    EXPECT_EQ(ram[0], 0U);
  }
}

#if (KVR_STM32_FAMILY != KVR_STM32_F3)
// A response's last character is still in the shift register when the transmit call returns;
// the bus reset must wait until it has left the pin, and a transmitter that never completes
// must not keep the program from starting.
TEST_F(Stm32Cpu, StartResetsTheUsartOnlyAfterTheLastCharacterLeft)
{
  struct Case {
    int tc_delay_polls;
    bool complete_at_reset;
  };
  for (const Case c : {Case{40, true}, Case{-1, false}}) {
    SCOPED_TRACE(c.tc_delay_polls);
    TearDown();  // a fresh chip per case
    SetUp();
    ProgramUserProgram();
    host::stm32::UsartRegs &usart = host::stm32::Usart(stm32UsartPort.usart_base[BOOT_COM_RS232_CHANNEL_INDEX]);
    usart.tc_delay_polls = c.tc_delay_polls;
    Rs232Init();
    kvr_int8u answer[1] = {0xFFU};
    Rs232TransmitPacket(answer, 1U);
    ASSERT_EQ(usart.tx, (std::vector<kvr_int8u>{0x01U, 0xFFU}));
    ASSERT_FALSE(usart.TransmitComplete()) << "the model's shift register delay is off";
    auto &rcc = host::stm32::Rcc();
    const auto chained = rcc.on_reset;
    int pulses = 0;
    bool complete_at_first = false;
    rcc.on_reset = [&](kvr_addr rstr, kvr_int32u bits) {
      if (pulses++ == 0) complete_at_first = usart.TransmitComplete();
      if (chained) chained(rstr, bits);
    };
    EXPECT_THROW(CpuStartUserProgram(), host::ProgramStarted);
    rcc.on_reset = chained;
    EXPECT_GT(pulses, 0);
    EXPECT_EQ(complete_at_first, c.complete_at_reset);
  }
}
#endif

TEST_F(Stm32Cpu, InvalidSignatureReturnsWithEverythingStillWorking)
{
  const kvr_addr vtor = host::VectorTableOffset();
  CpuStartUserProgram();
  EXPECT_TRUE(host::stm32::State().calls.empty() || host::stm32::State().calls.front() != "CpuUserProgramStartHook");
  ExpectStillInBootloader(vtor);
}

TEST_F(Stm32Cpu, RefusingStartHookReturnsWithEverythingStillWorking)
{
  ProgramUserProgram();
  fakes::start_hook_answer = KVR_FALSE;
  const kvr_addr vtor = host::VectorTableOffset();
  CpuStartUserProgram();
  ASSERT_FALSE(host::stm32::State().calls.empty());
  EXPECT_EQ(host::stm32::State().calls.front(), "CpuUserProgramStartHook");
  ExpectStillInBootloader(vtor);
}

}  // namespace
