/* The STM32 family steps of the flash driver: programming a range of a write block unit by
 * unit with read-back, and erasing sectors or pages through the HAL. */
#include "boot.h"
#include "flash.h"
#include "kvr_byte_order.h"
#include "kvr_mem.h"
#include "stm32_hal.h"

namespace {

constexpr kvr_int32u kUnit = kFlashEngine.program_unit;
static_assert(kUnit == 4U || kUnit == 8U, "STM32 programs words or double words");
/* The page of the families that erase pages (the sector families never use it). */
constexpr kvr_int32u kPage = (kFlashEngine.erase_unit != 0U) ? kFlashEngine.erase_unit : 1U;

kvr_int32u WordAt(const kvr_int8u *bytes) { return LeGet32(bytes); }

void FlashUnlock(void)
{
  (void)HAL_FLASH_Unlock();
  if (kStm32Family.status_clear != 0U) MemWrite32(stm32::FLASH_SR_L4, kStm32Family.status_clear);
}

/* L4: half the flash per bank; the flash size word reads 0xFFFF on parts that leave it unset. */
kvr_int32u FlashBankSize(void)
{
  kvr_int32u kb = MemRead16(stm32::FLASHSIZE_BASE_L4);
  if (kb == 0xFFFFU) kb = 1024U;
  return ((kb * 1024U) & 0x3FFC00U) / 2U;
}

kvr_int32u FlashGetPage(kvr_addr address)
{
  const kvr_int32u bank = FlashBankSize();
  if (address < kStm32FlashBase + bank) return (address - kStm32FlashBase) / kPage;
  return (address - bank - kStm32FlashBase) / kPage;
}

kvr_int32u FlashGetBank(kvr_addr address)
{
  const bool lower = address < kStm32FlashBase + FlashBankSize();
  const bool swapped = (MemRead32(stm32::SYSCFG_MEMRMP) & stm32::SYSCFG_MEMRMP_FB_MODE) != 0U;
  return (lower != swapped) ? FLASH_BANK_1 : FLASH_BANK_2;
}

/* F7 with 2 MB: the layout table holds for the single-bank mode only. With the option bytes
 * in dual-bank mode its sector numbers name other places (possibly the bootloader's own), so
 * nothing is erased or programmed. */
kvr_bool FlashBankModeFits(void)
{
#if defined(BOOT_NVM_SIZE_KB) && (BOOT_NVM_SIZE_KB >= 2048)
  return Stm32FlashDualBankMode() ? KVR_FALSE : KVR_TRUE;
#else
  return KVR_TRUE;
#endif
}

kvr_bool FlashEraseOne(FLASH_EraseInitTypeDef *init)
{
  kvr_int32u error = 0U;
  return (HAL_FLASHEx_Erase(init, &error) == HAL_OK) ? KVR_TRUE : KVR_FALSE;
}

/* `count` pages from `start` on, one HAL call each. */
kvr_bool FlashErasePageRun(kvr_addr start, kvr_int32u count)
{
  kvr_bool result = KVR_TRUE;
  FlashUnlock();
  for (kvr_int32u k = 0U; k < count; ++k) {
    CopService();
    const kvr_addr page = start + k * kPage;
    FLASH_EraseInitTypeDef init = {};
    init.TypeErase = kStm32Family.erase_type;
    init.NbPages = 1U;
    if (kStm32Family.erase_step == tStm32EraseStep::kPageIndex) {
      init.Page = (page - kStm32FlashBase) / kPage;
    } else if (kStm32Family.erase_step == tStm32EraseStep::kBankPage) {
      init.Banks = FlashGetBank(page);
      init.Page = FlashGetPage(page);
    } else {
      init.PageAddress = page;
    }
    if (FlashEraseOne(&init) == KVR_FALSE) {
      result = KVR_FALSE;
      break;
    }
  }
  (void)HAL_FLASH_Lock();
  return result;
}

} /* namespace */

kvr_bool FlashProgramUnits(const tFlashBlockInfo *block, kvr_int32u first, kvr_int32u end)
{
  if (kStm32Family.check_block_in_table == KVR_TRUE && FlashGetSector(block->base_addr) == FLASH_INVALID_SECTOR) {
    return KVR_FALSE;
  }
  if (FlashBankModeFits() == KVR_FALSE) return KVR_FALSE;
  kvr_bool result = KVR_TRUE;
  FlashUnlock();
  for (kvr_int32u off = first; off < end; off += kUnit) {
    CopService();
    const kvr_addr addr = block->base_addr + off;
    const kvr_int32u lo = WordAt(&block->data[off]);
    const kvr_int32u hi = (kUnit == 8U) ? WordAt(&block->data[off + 4U]) : 0U;
    const uint64_t value = ((uint64_t)hi << 32) | lo;
    if (HAL_FLASH_Program(kStm32Family.program_type, addr, value) != HAL_OK || MemRead32(addr) != lo ||
        (kUnit == 8U && MemRead32(addr + 4U) != hi)) {
      result = KVR_FALSE;
      break;
    }
  }
  (void)HAL_FLASH_Lock();
  return result;
}

kvr_bool FlashEraseSectors(kvr_int8u first_sector, kvr_int8u last_sector)
{
  if (kStm32Family.erase_step != tStm32EraseStep::kSector) {
    /* F0, G0: the table rows stand for the pages they cover. */
    const kvr_addr start = FlashGetSectorBaseAddr(first_sector);
    const kvr_addr last = FlashGetSectorBaseAddr(last_sector);
    if (start == FLASH_INVALID_ADDRESS || last == FLASH_INVALID_ADDRESS || last < start) return KVR_FALSE;
    const kvr_int32u count = (last + FlashGetSectorSize(last_sector) - start) / kPage;
    return FlashErasePageRun(start, (kvr_int16u)count);
  }
  if (FlashBankModeFits() == KVR_FALSE) return KVR_FALSE;
  kvr_bool result = KVR_TRUE;
  FlashUnlock();
  for (kvr_int32u sector = first_sector; sector <= last_sector; ++sector) {
    CopService();
    FLASH_EraseInitTypeDef init = {};
    init.TypeErase = kStm32Family.erase_type;
    init.Sector = sector;
    init.NbSectors = 1U;
    init.VoltageRange = kStm32Family.voltage_range;
    if (FlashEraseOne(&init) == KVR_FALSE) {
      result = KVR_FALSE;
      break;
    }
  }
  (void)HAL_FLASH_Lock();
  return result;
}

kvr_bool FlashErasePages(kvr_addr first_page, kvr_int16u count) { return FlashErasePageRun(first_page, count); }
