// Host implementation of the STM32 HAL subset over the simulated chip; see stm32_sim.h.
#include "stm32_sim.h"

#include "cortexm.h"
#include "host_sim.h"
#include "stm32_hal.h"
#include "stm32_family.h"
#include "stm32_hal_flash.h"

namespace host::stm32 {
namespace {

constexpr kvr_addr kFlashBase = 0x08000000U;
constexpr bool kWordFamily = KVR_STM32_FAMILY != KVR_STM32_G0 && KVR_STM32_FAMILY != KVR_STM32_L4;
constexpr bool kSectorFamily =
    KVR_STM32_FAMILY == KVR_STM32_F2 || KVR_STM32_FAMILY == KVR_STM32_F4 || KVR_STM32_FAMILY == KVR_STM32_F7;

kvr_int8u flash_size_word[0x20];

std::vector<kvr_int32u> SectorSizes(kvr_int32u size_kb)
{
  const bool f7 = KVR_STM32_FAMILY == KVR_STM32_F7;
  const kvr_int32u small = f7 ? 0x8000U : 0x4000U;
  std::vector<kvr_int32u> units(4U, small);
  units.push_back(4U * small);
  const kvr_int32u big = 8U * small;
  for (kvr_int32u used = 8U * small; used < size_kb * 1024U; used += big) units.push_back(big);
  return units;
}

bool Erase(kvr_addr addr)
{
  Chip &c = State();
  const int i = c.flash->UnitIndexOf(addr);
  if (i < 0 || !c.flash->EraseUnit(static_cast<std::size_t>(i))) return false;
  c.ops.push_back({'E', c.flash->UnitStart(static_cast<std::size_t>(i))});
  return true;
}

[[maybe_unused]] kvr_int32u BankSize() { return State().size_kb * 1024U / 2U; }

}  // namespace

Chip &State()
{
  static Chip chip;
  return chip;
}

NorFlash::Geometry ChipFlash(kvr_int32u size_kb)
{
  NorFlash::Geometry g{kFlashBase, {}, 2U, 0xFFU};
  if (kSectorFamily) {
    g.erase_units = SectorSizes(size_kb);
    g.program_unit = 4U;
  } else {
    const bool small_pages = (KVR_STM32_FAMILY == KVR_STM32_F1) || (KVR_STM32_FAMILY == KVR_STM32_F0 && size_kb <= 64U);
    const kvr_int32u page = small_pages ? 0x400U : 0x800U;
    g.erase_units = NorFlash::Uniform(size_kb * 1024U / page, page);
    g.program_unit = kWordFamily ? 2U : 8U;
  }
  return g;
}

void Install(NorFlash *flash, kvr_int32u size_kb)
{
  State() = Chip{};
  State().flash = flash;
  State().size_kb = size_kb;
  // Installing again (a new run on the same flash) replaces the registers.
  for (kvr_addr base : {::stm32::FLASHSIZE_BASE_L4, 0x40021000U, 0x40010000U, 0x40022000U}) host::Unmap(base);
  flash_size_word[0] = static_cast<kvr_int8u>(size_kb);
  flash_size_word[1] = static_cast<kvr_int8u>(size_kb >> 8);
  host::MapMemory(::stm32::FLASHSIZE_BASE_L4, sizeof flash_size_word, flash_size_word, "flash size word");
  host::MapDevice(
      0x40021000U, 0x400U, [](kvr_addr a) { return a == ::stm32::RCC_APB2ENR_F0 ? State().rcc_apb2enr : 0U; },
      [](kvr_addr a, kvr_int32u v) {
        if (a == ::stm32::RCC_APB2ENR_F0) State().rcc_apb2enr = v;
      },
      "RCC");
  host::MapDevice(
      0x40010000U, 0x400U, [](kvr_addr a) { return a == ::stm32::SYSCFG_CFGR1 ? State().syscfg : 0U; },
      [](kvr_addr a, kvr_int32u v) {
        // Without its clock SYSCFG ignores writes (F0).
        const bool clocked = KVR_STM32_FAMILY != KVR_STM32_F0 || (State().rcc_apb2enr & ::stm32::RCC_APB2ENR_SYSCFGEN) != 0U;
        if (a == ::stm32::SYSCFG_CFGR1 && clocked) State().syscfg = v;
      },
      "SYSCFG");
  host::MapDevice(
      0x40022000U, 0x400U, [](kvr_addr a) { return a == ::stm32::FLASH_SR_L4 ? State().flash_sr : 0U; },
      [](kvr_addr a, kvr_int32u v) {
        if (a == ::stm32::FLASH_SR_L4) State().flash_sr &= ~v;  // flags clear by writing 1
      },
      "FLASH");
}

}  // namespace host::stm32

using host::stm32::State;

HAL_StatusTypeDef HAL_DeInit(void)
{
  // Every peripheral back to reset, the board's MspDeInit stops their clocks.
  State().calls.push_back("HAL_DeInit");
  State().systick_ran_at_deinit = (MemRead32(cm::SYST_CSR) & cm::SYST_CSR_ENABLE) != 0U;
  State().rcc_apb2enr = 0U;
  State().syscfg = (KVR_STM32_FAMILY == KVR_STM32_F0) ? 0U : State().syscfg;
  return HAL_OK;
}

HAL_StatusTypeDef HAL_FLASH_Unlock(void)
{
  State().locked = false;
  ++State().unlocks;
  return HAL_OK;
}

HAL_StatusTypeDef HAL_FLASH_Lock(void)
{
  State().locked = true;
  ++State().locks;
  return HAL_OK;
}

HAL_StatusTypeDef HAL_FLASH_Program(uint32_t TypeProgram, uint32_t Address, uint64_t Data)
{
  host::stm32::Chip &c = State();
  if (c.flash == nullptr || c.locked || (c.flash_sr & 0x8000U) != 0U) return HAL_ERROR;
#if (KVR_STM32_FAMILY == KVR_STM32_G0) || (KVR_STM32_FAMILY == KVR_STM32_L4)
  const kvr_int32u len = 8U;
  if (TypeProgram != FLASH_TYPEPROGRAM_DOUBLEWORD) return HAL_ERROR;
#else
  const kvr_int32u len = 4U;
  if (TypeProgram != FLASH_TYPEPROGRAM_WORD) return HAL_ERROR;
#endif
  if (!c.flash->Contains(Address, len) || Address % len != 0U) return HAL_ERROR;
  const bool ok = (len == 8U) ? c.flash->Program64(Address, Data) : c.flash->Program32(Address, static_cast<kvr_int32u>(Data));
  if (ok) c.ops.push_back({'P', Address});
  // Strict erase before program: a unit that was not erased is a programming error.
  return (!ok && c.report_program_errors) ? HAL_ERROR : HAL_OK;
}

HAL_StatusTypeDef HAL_FLASHEx_Erase(FLASH_EraseInitTypeDef *pEraseInit, uint32_t *SectorError)
{
  host::stm32::Chip &c = State();
  *SectorError = 0xFFFFFFFFU;
  if (c.flash == nullptr || c.locked || (c.flash_sr & 0x8000U) != 0U) return HAL_ERROR;
#if (KVR_STM32_FAMILY == KVR_STM32_F2) || (KVR_STM32_FAMILY == KVR_STM32_F4) || (KVR_STM32_FAMILY == KVR_STM32_F7)
  if (pEraseInit->TypeErase != FLASH_TYPEERASE_SECTORS || pEraseInit->VoltageRange != FLASH_VOLTAGE_RANGE_3) return HAL_ERROR;
  for (uint32_t s = pEraseInit->Sector; s < pEraseInit->Sector + pEraseInit->NbSectors; ++s) {
    if (s >= c.flash->UnitCount() || !host::stm32::Erase(c.flash->UnitStart(s))) {
      *SectorError = s;
      return HAL_ERROR;
    }
  }
#else
  if (pEraseInit->TypeErase != FLASH_TYPEERASE_PAGES) return HAL_ERROR;
  c.erase_banks.push_back(pEraseInit->Banks);
  c.erase_pages.push_back(pEraseInit->Page);
  const kvr_int32u page = c.flash->UnitSize(0U);
  for (uint32_t k = 0U; k < pEraseInit->NbPages; ++k) {
#if (KVR_STM32_FAMILY == KVR_STM32_G0)
    const kvr_addr addr = host::stm32::kFlashBase + (pEraseInit->Page + k) * page;
#elif (KVR_STM32_FAMILY == KVR_STM32_L4)
    if (pEraseInit->Banks != FLASH_BANK_1 && pEraseInit->Banks != FLASH_BANK_2) return HAL_ERROR;
    if ((pEraseInit->Page + k) * page >= host::stm32::BankSize()) return HAL_ERROR;
    // Bank 1 sits at the start of flash unless the banks are swapped.
    const bool swapped = (c.syscfg & ::stm32::SYSCFG_MEMRMP_FB_MODE) != 0U;
    const bool upper = (pEraseInit->Banks == FLASH_BANK_2) != swapped;
    const kvr_addr addr = host::stm32::kFlashBase + (upper ? host::stm32::BankSize() : 0U) + (pEraseInit->Page + k) * page;
#else
    const kvr_addr addr = pEraseInit->PageAddress + k * page;
#endif
    if (!host::stm32::Erase(addr)) {
      *SectorError = addr;
      return HAL_ERROR;
    }
  }
#endif
  return HAL_OK;
}
