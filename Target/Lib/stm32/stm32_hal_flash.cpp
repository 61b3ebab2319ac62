/* The STM32 HAL flash calls on the flash controller's registers, for the family the build is
 * for: unlock with the key sequence, lock, program one unit, erase pages or sectors. Every
 * operation waits until the controller is idle, clears flags an earlier operation (or reset)
 * left, starts, waits for the end and reports the error flags it raised. Erasing leaves
 * cached flash contents behind on the F2, F4 and L4 caches, so they are flushed afterwards. */
#include "stm32_family.h"
#include "stm32_hal_flash.h"
#include "stm32_flash_regs.h"
#include "kvr_mem.h"

namespace {

constexpr bool kFamilyF0F1F3 =
    KVR_STM32_FAMILY == KVR_STM32_F0 || KVR_STM32_FAMILY == KVR_STM32_F1 || KVR_STM32_FAMILY == KVR_STM32_F3;
constexpr bool kFamilyF2F4F7 =
    KVR_STM32_FAMILY == KVR_STM32_F2 || KVR_STM32_FAMILY == KVR_STM32_F4 || KVR_STM32_FAMILY == KVR_STM32_F7;
constexpr bool kFamilyG0 = KVR_STM32_FAMILY == KVR_STM32_G0;
constexpr bool kFamilyL4 = KVR_STM32_FAMILY == KVR_STM32_L4;
/* The families whose erase leaves stale lines in a data cache in front of the flash. */
constexpr bool kDataCache = KVR_STM32_FAMILY == KVR_STM32_F2 || KVR_STM32_FAMILY == KVR_STM32_F4 || kFamilyL4;

#if (KVR_STM32_FAMILY == KVR_STM32_F0) || (KVR_STM32_FAMILY == KVR_STM32_F1) || (KVR_STM32_FAMILY == KVR_STM32_F3)
namespace regs = stm32::flash_f0f1f3;
#elif (KVR_STM32_FAMILY == KVR_STM32_F2) || (KVR_STM32_FAMILY == KVR_STM32_F4) || (KVR_STM32_FAMILY == KVR_STM32_F7)
namespace regs = stm32::flash_f2f4f7;
#else
namespace regs = stm32::flash_g0l4;
#endif

/* The HAL's limit for one operation (the G0 HAL waits 1 s, the others 50 s). */
constexpr uint32_t FLASH_TIMEOUT_VALUE = kFamilyG0 ? 1000U : 50000U;

uint32_t Reg(uint32_t offset) { return MemRead32(regs::FLASH_R_BASE + offset); }
void SetReg(uint32_t offset, uint32_t value) { MemWrite32(regs::FLASH_R_BASE + offset, value); }
void SetBits(uint32_t offset, uint32_t bits) { SetReg(offset, Reg(offset) | bits); }
void ClearBits(uint32_t offset, uint32_t bits) { SetReg(offset, Reg(offset) & ~bits); }

/* Orders the first word of a G0/L4 double word before the second (an instruction barrier on
 * the chip; the host model sees the stores in program order anyway). */
inline void InstructionBarrier(void)
{
#if !defined(KVR_HOST_BUILD)
  __asm volatile("isb 0xF" ::: "memory");
#endif
}

/* Busy while the controller runs an operation; on G0 also while it takes a new configuration. */
constexpr uint32_t kBusy = regs::SR_BSY;

/* Waits until `bits` read clear in SR, at most the HAL's time-out. */
HAL_StatusTypeDef WaitClear(uint32_t bits)
{
  const uint32_t start = HAL_GetTick();
  while ((Reg(regs::SR) & bits) != 0U) {
    if ((HAL_GetTick() - start) > FLASH_TIMEOUT_VALUE) return HAL_TIMEOUT;
  }
  return HAL_OK;
}

/* Before an operation: the controller idle, and no flag of an earlier one left in SR (a
 * stale error flag refuses the next operation or makes its check fail). */
HAL_StatusTypeDef PrepareOperation(void)
{
  HAL_StatusTypeDef status = WaitClear(kBusy);
  if (kFamilyG0 && status == HAL_OK) status = WaitClear(stm32::flash_g0l4::SR_CFGBSY);
  SetReg(regs::SR, regs::SR_ERRORS | regs::SR_EOP);
  return status;
}

/* After an operation: wait for its end, then report and clear what it raised. */
HAL_StatusTypeDef WaitForLastOperation(void)
{
  if (WaitClear(kBusy) != HAL_OK) return HAL_TIMEOUT;
  const uint32_t errors = Reg(regs::SR) & regs::SR_ERRORS;
  SetReg(regs::SR, errors | regs::SR_EOP);
  if (errors != 0U) return HAL_ERROR;
  if (kFamilyG0) return WaitClear(stm32::flash_g0l4::SR_CFGBSY);
  return HAL_OK;
}

/* L4: the data cache is switched off around an operation; returns whether it was on. */
[[maybe_unused]] bool DataCacheOff(void)
{
  if (!kFamilyL4 || (Reg(regs::ACR) & stm32::flash_g0l4::ACR_DCEN) == 0U) return false;
  ClearBits(regs::ACR, stm32::flash_g0l4::ACR_DCEN);
  return true;
}

/* Drops every cached line so that reads see the flash as it is now: each cache that is on is
 * switched off, reset and switched on again (the reset works only while it is off). */
[[maybe_unused]] void FlushCaches(bool data_cache_was_on)
{
  /* The cache bits sit at the same places on F2, F4, G0 and L4. */
  constexpr uint32_t ICEN = stm32::flash_g0l4::ACR_ICEN, ICRST = stm32::flash_g0l4::ACR_ICRST;
  constexpr uint32_t DCEN = stm32::flash_g0l4::ACR_DCEN, DCRST = stm32::flash_g0l4::ACR_DCRST;
  static_assert(ICEN == stm32::flash_f2f4f7::ACR_ICEN && DCRST == stm32::flash_f2f4f7::ACR_DCRST, "ACR layout");
  if ((Reg(regs::ACR) & ICEN) != 0U) {
    ClearBits(regs::ACR, ICEN);
    SetBits(regs::ACR, ICRST);
    ClearBits(regs::ACR, ICRST);
    SetBits(regs::ACR, ICEN);
  }
  if (!kDataCache) return;
  const bool on = data_cache_was_on || (Reg(regs::ACR) & DCEN) != 0U;
  if (on) {
    ClearBits(regs::ACR, DCEN);
    SetBits(regs::ACR, DCRST);
    ClearBits(regs::ACR, DCRST);
    SetBits(regs::ACR, DCEN);
  }
}

/* F0, F1, F3: the erase page follows the chip's flash size (2 KB pages above 64 KB on F0,
 * above 128 KB on F1, always on F3). */
[[maybe_unused]] uint32_t PageSize(void)
{
  if (KVR_STM32_FAMILY == KVR_STM32_F3) return 0x800U;
  if (KVR_STM32_FAMILY == KVR_STM32_F1) return (MemRead16(stm32::FLASHSIZE_BASE_F1) > 128U) ? 0x800U : 0x400U;
  return (MemRead16(stm32::FLASHSIZE_BASE_F0F3) > 64U) ? 0x800U : 0x400U;
}

/* ---- F0, F1, F3: half-words, pages by address ---- */

[[maybe_unused]] HAL_StatusTypeDef ProgramHalfWords(uint32_t address, uint64_t data, uint32_t count)
{
  HAL_StatusTypeDef status = HAL_OK;
  for (uint32_t i = 0U; i < count && status == HAL_OK; ++i) {
    status = PrepareOperation();
    if (status != HAL_OK) break;
    SetBits(regs::CR, stm32::flash_f0f1f3::CR_PG);
    MemWrite16(address + 2U * i, static_cast<uint16_t>(data >> (16U * i)));
    status = WaitForLastOperation();
    ClearBits(regs::CR, stm32::flash_f0f1f3::CR_PG);
  }
  return status;
}

[[maybe_unused]] HAL_StatusTypeDef ErasePageAt(uint32_t address)
{
  using namespace stm32::flash_f0f1f3;
  HAL_StatusTypeDef status = PrepareOperation();
  if (status != HAL_OK) return status;
  SetBits(CR, CR_PER);
  SetReg(AR, address);
  SetBits(CR, CR_STRT);
  /* BSY may still read 0 right after STRT (F1 and F3 errata): one read before polling it. */
  (void)Reg(SR);
  status = WaitForLastOperation();
  ClearBits(CR, CR_PER);
  return status;
}

/* ---- F2, F4, F7: PSIZE, sectors by number ---- */

[[maybe_unused]] uint32_t PsizeOfVoltageRange(uint32_t range) { return (range & 0x3U) << stm32::flash_f2f4f7::CR_PSIZE_SHIFT; }

[[maybe_unused]] HAL_StatusTypeDef ProgramWithPsize(uint32_t type, uint32_t address, uint64_t data)
{
  using namespace stm32::flash_f2f4f7;
  HAL_StatusTypeDef status = PrepareOperation();
  if (status != HAL_OK) return status;
  /* Type 0 byte, 1 half-word, 2 word: the store width and PSIZE must agree. */
  SetReg(CR, (Reg(CR) & ~CR_PSIZE) | (type << CR_PSIZE_SHIFT));
  SetBits(CR, CR_PG);
  if (type == 0U) {
    MemWrite8(address, static_cast<uint8_t>(data));
  } else if (type == 1U) {
    MemWrite16(address, static_cast<uint16_t>(data));
  } else {
    MemWrite32(address, static_cast<uint32_t>(data));
  }
  status = WaitForLastOperation();
  ClearBits(CR, CR_PG);
  return status;
}

[[maybe_unused]] HAL_StatusTypeDef EraseSector(uint32_t sector, uint32_t psize)
{
  using namespace stm32::flash_f2f4f7;
  HAL_StatusTypeDef status = PrepareOperation();
  if (status != HAL_OK) return status;
  /* On the parts with a second bank its sectors 12 to 23 are numbered from 16 on. */
  const uint32_t snb = (sector > 11U) ? sector + 4U : sector;
  SetReg(CR, (Reg(CR) & ~(CR_PSIZE | CR_SNB)) | psize | CR_SER | (snb << CR_SNB_SHIFT));
  SetBits(CR, CR_STRT);
  status = WaitForLastOperation();
  ClearBits(CR, CR_SER | CR_SNB);
  return status;
}

/* ---- G0, L4: double words, pages by index ---- */

[[maybe_unused]] HAL_StatusTypeDef ProgramDoubleWord(uint32_t address, uint64_t data)
{
  using namespace stm32::flash_g0l4;
  HAL_StatusTypeDef status = PrepareOperation();
  if (status != HAL_OK) return status;
  const bool dcache = DataCacheOff();
  SetBits(CR, CR_PG);
  MemWrite32(address, static_cast<uint32_t>(data));
  InstructionBarrier();
  MemWrite32(address + 4U, static_cast<uint32_t>(data >> 32));
  status = WaitForLastOperation();
  ClearBits(CR, CR_PG);
  if (kFamilyL4) FlushCaches(dcache);
  return status;
}

[[maybe_unused]] HAL_StatusTypeDef ErasePageIndex(uint32_t bank, uint32_t page)
{
  using namespace stm32::flash_g0l4;
  HAL_StatusTypeDef status = PrepareOperation();
  if (status != HAL_OK) return status;
  if (kFamilyG0) {
    /* One write: the page index with PER and STRT. */
    SetReg(CR, (Reg(CR) & ~CR_PNB_G0) | ((page << CR_PNB_SHIFT) & CR_PNB_G0) | CR_PER | CR_STRT);
  } else {
    const uint32_t bker = (bank == FLASH_BANK_2) ? CR_BKER : 0U;
    SetReg(CR, (Reg(CR) & ~(CR_PNB_L4 | CR_BKER)) | bker | ((page << CR_PNB_SHIFT) & CR_PNB_L4));
    SetBits(CR, CR_PER);
    SetBits(CR, CR_STRT);
  }
  status = WaitForLastOperation();
  ClearBits(CR, kFamilyG0 ? CR_PER : (CR_PER | CR_PNB_L4 | CR_BKER));
  return status;
}

} /* namespace */

HAL_StatusTypeDef HAL_FLASH_Unlock(void)
{
  if ((Reg(regs::CR) & regs::CR_LOCK) != 0U) {
    SetReg(regs::KEYR, stm32::FLASH_KEY1);
    SetReg(regs::KEYR, stm32::FLASH_KEY2);
    if ((Reg(regs::CR) & regs::CR_LOCK) != 0U) return HAL_ERROR;
  }
  return HAL_OK;
}

HAL_StatusTypeDef HAL_FLASH_Lock(void)
{
  SetBits(regs::CR, regs::CR_LOCK);
  return HAL_OK;
}

/* A locked controller takes no operation: refused here rather than left to a store the
 * controller ignores (F0, F1, F3) or flags as a sequence error (the others). */
namespace {
bool Stm32FlashLocked(void) { return (Reg(regs::CR) & regs::CR_LOCK) != 0U; }
} /* namespace */

HAL_StatusTypeDef HAL_FLASH_Program(uint32_t TypeProgram, uint32_t Address, uint64_t Data)
{
  if (Stm32FlashLocked()) return HAL_ERROR;
#if (KVR_STM32_FAMILY == KVR_STM32_F0) || (KVR_STM32_FAMILY == KVR_STM32_F1) || (KVR_STM32_FAMILY == KVR_STM32_F3)
  /* Half-word 1, word 2, double word 3: that many half-word operations, low half first. */
  if (TypeProgram < FLASH_TYPEPROGRAM_HALFWORD || TypeProgram > FLASH_TYPEPROGRAM_DOUBLEWORD || (Address & 1U) != 0U) {
    return HAL_ERROR;
  }
  return ProgramHalfWords(Address, Data, 1U << (TypeProgram - 1U));
#elif (KVR_STM32_FAMILY == KVR_STM32_F2) || (KVR_STM32_FAMILY == KVR_STM32_F4) || (KVR_STM32_FAMILY == KVR_STM32_F7)
  if (TypeProgram > FLASH_TYPEPROGRAM_WORD || (Address & ((1U << TypeProgram) - 1U)) != 0U) return HAL_ERROR;
  return ProgramWithPsize(TypeProgram, Address, Data);
#else
  if (TypeProgram != FLASH_TYPEPROGRAM_DOUBLEWORD || (Address & 7U) != 0U) return HAL_ERROR;
  return ProgramDoubleWord(Address, Data);
#endif
}

HAL_StatusTypeDef HAL_FLASHEx_Erase(FLASH_EraseInitTypeDef *pEraseInit, uint32_t *SectorError)
{
  HAL_StatusTypeDef status = HAL_OK;
  *SectorError = 0xFFFFFFFFU;
  if (Stm32FlashLocked()) return HAL_ERROR;
#if (KVR_STM32_FAMILY == KVR_STM32_F0) || (KVR_STM32_FAMILY == KVR_STM32_F1) || (KVR_STM32_FAMILY == KVR_STM32_F3)
  if (pEraseInit->TypeErase != FLASH_TYPEERASE_PAGES) return HAL_ERROR;
  const uint32_t page = PageSize();
  for (uint32_t k = 0U; k < pEraseInit->NbPages && status == HAL_OK; ++k) {
    const uint32_t address = pEraseInit->PageAddress + k * page;
    status = ErasePageAt(address);
    if (status != HAL_OK) *SectorError = address;
  }
#elif (KVR_STM32_FAMILY == KVR_STM32_F2) || (KVR_STM32_FAMILY == KVR_STM32_F4) || (KVR_STM32_FAMILY == KVR_STM32_F7)
  if (pEraseInit->TypeErase != FLASH_TYPEERASE_SECTORS) return HAL_ERROR;
  const uint32_t psize = PsizeOfVoltageRange(pEraseInit->VoltageRange);
  for (uint32_t s = pEraseInit->Sector; s < pEraseInit->Sector + pEraseInit->NbSectors && status == HAL_OK; ++s) {
    status = EraseSector(s, psize);
    if (status != HAL_OK) *SectorError = s;
  }
  if (kDataCache) FlushCaches(false);
#else
  if (pEraseInit->TypeErase != FLASH_TYPEERASE_PAGES) return HAL_ERROR;
  if (kFamilyL4 && pEraseInit->Banks != FLASH_BANK_1 && pEraseInit->Banks != FLASH_BANK_2) return HAL_ERROR;
  const bool dcache = DataCacheOff();
  for (uint32_t p = pEraseInit->Page; p < pEraseInit->Page + pEraseInit->NbPages && status == HAL_OK; ++p) {
    status = ErasePageIndex(pEraseInit->Banks, p);
    if (status != HAL_OK) *SectorError = p;
  }
  FlushCaches(dcache);
#endif
  return status;
}

bool Stm32FlashDualBankMode(void)
{
  if constexpr (KVR_STM32_FAMILY == KVR_STM32_F7) {
    using namespace stm32::flash_f2f4f7;
    return (Reg(OPTCR) & OPTCR_NDBANK) == 0U;
  }
  return false;
}
