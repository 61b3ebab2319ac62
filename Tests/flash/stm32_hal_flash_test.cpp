// The register-level HAL flash calls of one STM32 family against the flash controller model:
// the key sequence and the lock, flags an earlier operation or reset left, what programming
// over data does, the erase units and PSIZE, the F767 bank option, and cached flash that only
// a flush brings up to date. Every case also checks that the code never touched the
// controller while it was busy or out of sequence (the model's fault list).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host_sim.h"
#include "kvr_mem.h"
#include "nor_flash.h"
#include "stm32_flash_regs.h"
#include "stm32_hal_flash.h"
#include "stm32_sim.h"

namespace {

constexpr kvr_addr kUnit = KVR_BOARD_USER_BASE;  // an erase unit start in every board's user area
constexpr bool kF0F1F3 = KVR_STM32_FAMILY == KVR_STM32_F0 || KVR_STM32_FAMILY == KVR_STM32_F1 || KVR_STM32_FAMILY == KVR_STM32_F3;
constexpr bool kF2F4F7 = KVR_STM32_FAMILY == KVR_STM32_F2 || KVR_STM32_FAMILY == KVR_STM32_F4 || KVR_STM32_FAMILY == KVR_STM32_F7;
constexpr bool kG0L4 = !kF0F1F3 && !kF2F4F7;

#if (KVR_STM32_FAMILY == KVR_STM32_G0) || (KVR_STM32_FAMILY == KVR_STM32_L4)
constexpr uint32_t kProgramType = FLASH_TYPEPROGRAM_DOUBLEWORD;
#else
constexpr uint32_t kProgramType = FLASH_TYPEPROGRAM_WORD;
#endif

// The registers of this family's controller.
constexpr kvr_addr kRegs = kF2F4F7 ? stm32::flash_f2f4f7::FLASH_R_BASE : stm32::flash_f0f1f3::FLASH_R_BASE;
constexpr kvr_addr kSr = kRegs + (kF0F1F3 ? stm32::flash_f0f1f3::SR : kF2F4F7 ? stm32::flash_f2f4f7::SR : stm32::flash_g0l4::SR);
constexpr kvr_addr kCr = kRegs + (kF0F1F3 ? stm32::flash_f0f1f3::CR : kF2F4F7 ? stm32::flash_f2f4f7::CR : stm32::flash_g0l4::CR);
constexpr kvr_addr kKeyr = kRegs + (kG0L4 ? stm32::flash_g0l4::KEYR : stm32::flash_f0f1f3::KEYR);
// The flags reset or a debugger is known to leave set on this family.
constexpr kvr_int32u kStaleFlags = kF0F1F3 ? stm32::flash_f0f1f3::SR_PGERR
                                   : kF2F4F7 ? (stm32::flash_f2f4f7::SR_PGSERR | stm32::flash_f2f4f7::SR_PGPERR)
                                             : (stm32::flash_g0l4::SR_OPTVERR | stm32::flash_g0l4::SR_PGSERR);

class Stm32HalFlash : public ::testing::Test {
 protected:
  void SetUp() override
  {
    host::UnmapAll();
    host::ResetCore();
    flash_ = std::make_unique<host::NorFlash>(host::stm32::ChipFlash(KVR_BOARD_FLASH_KB), "flash");
    host::stm32::Install(flash_.get(), KVR_BOARD_FLASH_KB);
  }
  void TearDown() override
  {
    const auto &faults = host::stm32::Flash().faults;
    EXPECT_TRUE(faults.empty()) << faults.front();
  }

  HAL_StatusTypeDef Erase(kvr_addr addr)
  {
    FLASH_EraseInitTypeDef init{};
    uint32_t error = 0U;
#if (KVR_STM32_FAMILY == KVR_STM32_F2) || (KVR_STM32_FAMILY == KVR_STM32_F4) || (KVR_STM32_FAMILY == KVR_STM32_F7)
    init.TypeErase = FLASH_TYPEERASE_SECTORS;
    init.Sector = static_cast<uint32_t>(flash_->UnitIndexOf(addr));
    init.NbSectors = 1U;
    init.VoltageRange = FLASH_VOLTAGE_RANGE_3;
#elif (KVR_STM32_FAMILY == KVR_STM32_G0) || (KVR_STM32_FAMILY == KVR_STM32_L4)
    init.TypeErase = FLASH_TYPEERASE_PAGES;
    init.Page = (addr - stm32::FLASH_BASE) / stm32::flash_g0l4::PAGE_SIZE;
    init.NbPages = 1U;
    init.Banks = FLASH_BANK_1;
#else
    init.TypeErase = FLASH_TYPEERASE_PAGES;
    init.PageAddress = addr;
    init.NbPages = 1U;
#endif
    return HAL_FLASHEx_Erase(&init, &error);
  }
  HAL_StatusTypeDef Program(kvr_addr addr, uint64_t data) { return HAL_FLASH_Program(kProgramType, addr, data); }
  kvr_int32u Word(kvr_addr addr) { return MemRead32(addr); }

  std::unique_ptr<host::NorFlash> flash_;
};

}  // namespace

TEST_F(Stm32HalFlash, LockedControllerRefusesAndTheKeySequenceUnlocksIt)
{
  EXPECT_NE(Program(kUnit, 0x12345678U), HAL_OK);
  EXPECT_EQ(Word(kUnit), 0xFFFFFFFFU) << "programmed while locked";
  ASSERT_EQ(HAL_FLASH_Unlock(), HAL_OK);
  EXPECT_EQ(HAL_FLASH_Unlock(), HAL_OK) << "a second unlock must not write the keys again";
  EXPECT_EQ(Program(kUnit, 0x12345678U), HAL_OK);
  EXPECT_EQ(Word(kUnit), 0x12345678U);
  HAL_FLASH_Lock();
  EXPECT_NE(Program(kUnit + 8U, 0U), HAL_OK);
  EXPECT_EQ(host::stm32::Flash().unlocks, 1);
}

TEST_F(Stm32HalFlash, WrongKeyLocksTheControllerUntilReset)
{
  MemWrite32(kKeyr, 0x11111111U);
  EXPECT_EQ(HAL_FLASH_Unlock(), HAL_ERROR);
  host::stm32::ResetChip();
  EXPECT_EQ(HAL_FLASH_Unlock(), HAL_OK);
  host::stm32::Flash().faults.clear();
}

TEST_F(Stm32HalFlash, FlagsLeftFromBeforeDoNotFailTheNextOperation)
{
  ASSERT_EQ(HAL_FLASH_Unlock(), HAL_OK);
  host::stm32::Flash().sr |= kStaleFlags;
  EXPECT_EQ(Erase(kUnit), HAL_OK);
  host::stm32::Flash().sr |= kStaleFlags;
  EXPECT_EQ(Program(kUnit, 0xA5A5A5A5U), HAL_OK);
  EXPECT_EQ(Word(kUnit), 0xA5A5A5A5U);
  EXPECT_EQ(MemRead32(kSr) & kStaleFlags, 0U);
}

TEST_F(Stm32HalFlash, ProgrammingOverDataOnlyClearsBitsAndReportsWhereTheChipDoes)
{
  ASSERT_EQ(HAL_FLASH_Unlock(), HAL_OK);
  ASSERT_EQ(Program(kUnit, 0xF0F0F0F0U), HAL_OK);
  const HAL_StatusTypeDef again = Program(kUnit, 0x0FF00FF0U);
  const kvr_int32u now = Word(kUnit);
  EXPECT_EQ(now & ~0xF0F0F0F0U, 0U) << "programming set a bit";
  if (kF2F4F7) {
    EXPECT_EQ(now, 0x00F000F0U);  // no flag: only the read-back shows it
  } else {
    EXPECT_NE(again, HAL_OK);     // PGERR / PROGERR
    EXPECT_EQ(now, 0xF0F0F0F0U);  // the unit is left alone
  }
  // The flag of that failure does not fail the next operation.
  EXPECT_EQ(Program(kUnit + 8U, 0x01020304U), HAL_OK);
  EXPECT_EQ(Word(kUnit + 8U), 0x01020304U);
}

TEST_F(Stm32HalFlash, EraseClearsExactlyItsUnitWithTheSupplyWidth)
{
  ASSERT_EQ(HAL_FLASH_Unlock(), HAL_OK);
  const std::size_t unit = static_cast<std::size_t>(flash_->UnitIndexOf(kUnit));
  const kvr_addr next = flash_->UnitStart(unit + 1U);
  ASSERT_EQ(Program(kUnit, 0U), HAL_OK);
  ASSERT_EQ(Program(next - 8U, 0U), HAL_OK);
  ASSERT_EQ(Program(next, 0U), HAL_OK);
  EXPECT_EQ(Erase(kUnit), HAL_OK);
  EXPECT_TRUE(flash_->IsErased(kUnit, flash_->UnitSize(unit)));
  EXPECT_EQ(Word(next), 0U) << "the next unit was erased too";
  if (kF2F4F7) {
    ASSERT_FALSE(host::stm32::Flash().erase_psize.empty());
    EXPECT_EQ(host::stm32::Flash().erase_psize.back(), stm32::flash_f2f4f7::CR_PSIZE_X32);
  }
  constexpr kvr_int32u kOperationBits = (1U << 0) | (1U << 1) | (kF0F1F3 ? (1U << 6) : (1U << 16));  // PG, PER/SER, STRT
  EXPECT_EQ(MemRead32(kCr) & kOperationBits, 0U) << "operation bits left set";
}

#if (KVR_STM32_FAMILY == KVR_STM32_F4) || (KVR_STM32_FAMILY == KVR_STM32_F2) || (KVR_STM32_FAMILY == KVR_STM32_L4)
TEST_F(Stm32HalFlash, CachedFlashIsStaleUntilTheEraseFlushesTheCache)
{
  host::stm32::Flash().acr |= stm32::flash_g0l4::ACR_DCEN;
  ASSERT_EQ(HAL_FLASH_Unlock(), HAL_OK);
  ASSERT_EQ(Program(kUnit, 0x00000000U), HAL_OK);
  EXPECT_EQ(Word(kUnit), 0U);  // now cached
  // Erasing behind the cache's back (no flush) leaves the old contents visible ...
  flash_->EraseUnit(static_cast<std::size_t>(flash_->UnitIndexOf(kUnit)));
  EXPECT_EQ(Word(kUnit), 0U) << "the model's cache should still show the old contents";
  ASSERT_EQ(Program(kUnit + 0x100U, 0U), HAL_OK);
  EXPECT_EQ(Word(kUnit + 0x100U), 0U);
  // ... while the HAL erase flushes it.
  EXPECT_EQ(Erase(kUnit), HAL_OK);
  EXPECT_EQ(Word(kUnit), 0xFFFFFFFFU);
  EXPECT_EQ(Word(kUnit + 0x100U), 0xFFFFFFFFU);
}
#endif

#if (KVR_STM32_FAMILY == KVR_STM32_F7)
TEST_F(Stm32HalFlash, BankOptionIsReported)
{
  EXPECT_FALSE(Stm32FlashDualBankMode());
  host::stm32::Flash().optcr &= ~stm32::flash_f2f4f7::OPTCR_NDBANK;
  EXPECT_TRUE(Stm32FlashDualBankMode());
}
#endif
