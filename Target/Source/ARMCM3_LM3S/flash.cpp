/* LM3S family steps of the flash driver, through the TI flash routines: one word per
 * program call with read-back, 1 KB blocks per erase call. The routines wait for the
 * controller themselves. */
#include "boot.h"
#include "flash.h"
#include "kvr_mem.h"
#include "ti_flash.h"

kvr_bool FlashProgramUnits(const tFlashBlockInfo *block, kvr_int32u first, kvr_int32u end)
{
  /* A block outside the layout table (the bootloader's own flash) is never programmed. */
  if (FlashGetSector(block->base_addr) == FLASH_INVALID_SECTOR)
  {
    return KVR_FALSE;
  }
  for (kvr_int32u offset = first; offset < end; offset += 4U)
  {
    CopService();
    const kvr_addr addr = block->base_addr + offset;
    /* Assembled from bytes: the buffer has no alignment of its own. */
    const kvr_int32u word = LeGet32(&block->data[offset]);
    if (FlashProgram(&word, addr, 4U) != 0)
    {
      return KVR_FALSE;
    }
    if (MemRead32(addr) != word)
    {
      return KVR_FALSE;
    }
  }
  return KVR_TRUE;
}

kvr_bool FlashEraseSectors(kvr_int8u first_sector, kvr_int8u last_sector)
{
  const kvr_addr start = FlashGetSectorBaseAddr(first_sector);
  const kvr_addr last_base = FlashGetSectorBaseAddr(last_sector);
  if ((start == FLASH_INVALID_ADDRESS) || (last_base == FLASH_INVALID_ADDRESS))
  {
    return KVR_FALSE;
  }
  const kvr_addr end = last_base + FlashGetSectorSize(last_sector);
  const kvr_int16u count = (kvr_int16u)((end - start) / FLASH_ERASE_BLOCK_SIZE);
  for (kvr_int16u k = 0U; k < count; ++k)
  {
    CopService();
    if (FlashClear(start + ((kvr_addr)k * FLASH_ERASE_BLOCK_SIZE)) != 0)
    {
      return KVR_FALSE;
    }
  }
  return KVR_TRUE;
}

kvr_bool FlashErasePages(kvr_addr first_page, kvr_int16u count)
{
  /* This port erases by table rows only. */
  (void)first_page;
  (void)count;
  return KVR_FALSE;
}
