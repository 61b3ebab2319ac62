/* The write-block engine shared by every port's flash driver; see flash_engine.h. */
#include "boot.h"
#include "flash.h"
#include "kvr_mem.h"

/* ---- checks of the port's or board's table, when building ---- */
namespace {

constexpr kvr_addr kUserBase = flashLayout[0].sector_start;
constexpr kvr_addr kUserEnd = FLASH_END_ADDRESS;

consteval bool LayoutIsContiguous()
{
  for (kvr_int32u i = 0U; i < FLASH_TOTAL_SECTORS; ++i) {
    if (flashLayout[i].sector_size == 0U) return false;
    if (flashLayout[i].sector_start + (flashLayout[i].sector_size - 1U) < flashLayout[i].sector_start) return false;
    if (i > 0U && flashLayout[i].sector_start != flashLayout[i - 1U].sector_start + flashLayout[i - 1U].sector_size) {
      return false;
    }
  }
  return true;
}

consteval bool LayoutIsAligned(kvr_int32u unit)
{
  if (unit == 0U) return true;
  for (kvr_int32u i = 0U; i < FLASH_TOTAL_SECTORS; ++i) {
    if (flashLayout[i].sector_start % unit != 0U || flashLayout[i].sector_size % unit != 0U) return false;
  }
  return true;
}

consteval bool SectorNumbersAscend()
{
  if (kFlashEngine.erase != tFlashEraseKind::kBySectorNumber) return true;
  for (kvr_int32u i = 1U; i < FLASH_TOTAL_SECTORS; ++i) {
    if (flashLayout[i].sector_num != flashLayout[i - 1U].sector_num + 1U) return false;
  }
  return flashLayout[FLASH_TOTAL_SECTORS - 1U].sector_num != FLASH_INVALID_SECTOR;
}

static_assert(FLASH_TOTAL_SECTORS >= 1U && FLASH_TOTAL_SECTORS < FLASH_INVALID_SECTOR, "flash layout: 1 to 254 rows");
static_assert(LayoutIsContiguous(), "flash layout: rows must ascend without gaps");
static_assert(LayoutIsAligned(kFlashEngine.erase_unit), "flash layout: rows must be whole erase units");
static_assert(SectorNumbersAscend(), "flash layout: sector numbers must count up by one per row");
static_assert(kUserBase % FLASH_WRITE_BLOCK_SIZE == 0U, "flash layout: the user program base must start a write block");
static_assert((kUserEnd + 1U) % FLASH_WRITE_BLOCK_SIZE == 0U, "flash layout: the user area must end on a write block");
static_assert(FLASH_WRITE_BLOCK_SIZE % kFlashEngine.program_unit == 0U, "write block: whole program units");
static_assert(BOOT_FLASH_VECTOR_TABLE_CS_OFFSET % 4U == 0U &&
                  BOOT_FLASH_VECTOR_TABLE_CS_OFFSET + 4U <= FLASH_WRITE_BLOCK_SIZE,
              "checksum word: an aligned word inside the first write block");
static_assert(BOOT_FLASH_VECTOR_TABLE_CS_OFFSET >= 4U * (kFlashEngine.checksum_words - 1U),
              "checksum word: behind the words it sums");
static_assert(kFlashEngine.erase != tFlashEraseKind::kByPage || kFlashEngine.erase_unit != 0U,
              "page erase needs a page size");

/* Whether the port gave an optional function of its configuration. */
template <typename F>
bool Present(F function)
{
  return function != KVR_NULL;
}

/* The buffer for the first block of the user program (vector table and checksum word), kept
 * until FlashDone, and the buffer for any other block. Static: their addresses become kvr_addr.
 * Zero-initialised (no copy in flash); NvmInit empties both before any use. */
tFlashBlockInfo bootBlockInfo;
tFlashBlockInfo blockInfo;

kvr_addr FlashTranslate(kvr_addr addr)
{
  return Present(kFlashEngine.translate) ? kFlashEngine.translate(addr) : addr;
}

kvr_addr BlockBase(kvr_addr addr) { return addr - (addr % FLASH_WRITE_BLOCK_SIZE); }

/* The range lies wholly inside the user program area. Written so that no difference can wrap:
 * a start above the end or below the base, and a length that runs past the end, all fail. */
kvr_bool FlashRangeValid(kvr_addr addr, kvr_int32u len)
{
  if (len == 0U) return KVR_FALSE;
  if (addr < kUserBase || addr > kUserEnd) return KVR_FALSE;
  if (len - 1U > kUserEnd - addr) return KVR_FALSE;
  if (kFlashEngine.erase != tFlashEraseKind::kByPage) {
    if (FlashGetSector(addr) == FLASH_INVALID_SECTOR) return KVR_FALSE;
    if (FlashGetSector(addr + (len - 1U)) == FLASH_INVALID_SECTOR) return KVR_FALSE;
  }
  return KVR_TRUE;
}

kvr_bool FlashInitBlock(tFlashBlockInfo *block, kvr_addr address)
{
  if (address % FLASH_WRITE_BLOCK_SIZE != 0U) return KVR_FALSE;
  if (block->base_addr == address) return KVR_TRUE;
  block->base_addr = address;
  CpuMemCopy(MemAddrOf(block->data), address, (kvr_int16u)FLASH_WRITE_BLOCK_SIZE);
  return KVR_TRUE;
}

/* Programs one buffered block. The unit holding the checksum word goes last, so that the
 * signature becomes valid only once every other byte of the first block is in flash. */
kvr_bool FlashWriteBlock(tFlashBlockInfo *block)
{
  if (block->base_addr != kUserBase) return FlashProgramUnits(block, 0U, FLASH_WRITE_BLOCK_SIZE);
  constexpr kvr_int32u unit = kFlashEngine.program_unit;
  constexpr kvr_int32u cs_first = BOOT_FLASH_VECTOR_TABLE_CS_OFFSET - (BOOT_FLASH_VECTOR_TABLE_CS_OFFSET % unit);
  constexpr kvr_int32u cs_end = cs_first + ((BOOT_FLASH_VECTOR_TABLE_CS_OFFSET + 4U - cs_first + unit - 1U) / unit) * unit;
  if (cs_first > 0U && FlashProgramUnits(block, 0U, cs_first) == KVR_FALSE) return KVR_FALSE;
  if (cs_end < FLASH_WRITE_BLOCK_SIZE && FlashProgramUnits(block, cs_end, FLASH_WRITE_BLOCK_SIZE) == KVR_FALSE) {
    return KVR_FALSE;
  }
  return FlashProgramUnits(block, cs_first, cs_end);
}

tFlashBlockInfo *FlashSwitchBlock(tFlashBlockInfo *block, kvr_addr base_addr)
{
  tFlashBlockInfo *next;
  if (block == &bootBlockInfo) {
    /* From the first block into the second: the first block stays buffered. */
    next = &blockInfo;
    if (blockInfo.base_addr != FLASH_INVALID_ADDRESS && blockInfo.base_addr != base_addr) {
      if (FlashWriteBlock(&blockInfo) == KVR_FALSE) return KVR_NULL;
    }
  } else if (base_addr == kUserBase) {
    next = &bootBlockInfo;
  } else {
    if (FlashWriteBlock(block) == KVR_FALSE) return KVR_NULL;
    next = &blockInfo;
  }
  return (FlashInitBlock(next, base_addr) == KVR_TRUE) ? next : KVR_NULL;
}

kvr_bool FlashAddToBlock(tFlashBlockInfo *block, kvr_addr address, const kvr_int8u *data, kvr_int32u len)
{
  const kvr_addr base = BlockBase(address);
  if (block->base_addr == FLASH_INVALID_ADDRESS) {
    if (FlashInitBlock(block, base) == KVR_FALSE) return KVR_FALSE;
  }
  if (block->base_addr != base) {
    block = FlashSwitchBlock(block, base);
    if (block == KVR_NULL) return KVR_FALSE;
  }
  kvr_int32u pos = address - block->base_addr;
  for (kvr_int32u i = 0U; i < len; ++i) {
    CopService();
    if (pos >= FLASH_WRITE_BLOCK_SIZE) {
      block = FlashSwitchBlock(block, block->base_addr + FLASH_WRITE_BLOCK_SIZE);
      if (block == KVR_NULL) return KVR_FALSE;
      pos = 0U;
    }
    block->data[pos] = data[i];
    ++pos;
  }
  return KVR_TRUE;
}

kvr_int32u WordOf(const kvr_int8u *bytes) { return LeGet32(bytes); }

template <tFlashEraseKind kKind>
kvr_bool FlashEraseRange(kvr_addr addr, kvr_int32u len)
{
  if constexpr (kKind == tFlashEraseKind::kByPage) {
    constexpr kvr_int32u page = kFlashEngine.erase_unit;
    const kvr_addr first_page = addr - (addr % page);
    const kvr_int32u span = (addr - first_page) + (len - 1U); /* last byte, from the first page on */
    const kvr_int32u count = span / page + 1U;
    if (count > 0xFFFFU) return KVR_FALSE;
    return FlashErasePages(first_page, (kvr_int16u)count);
  } else {
    const kvr_int8u first = FlashGetSector(addr);
    const kvr_int8u last = FlashGetSector(addr + (len - 1U));
    if (first == FLASH_INVALID_SECTOR || last == FLASH_INVALID_SECTOR || last < first) return KVR_FALSE;
    if constexpr (kKind == tFlashEraseKind::kBySectorNumber) {
      if (first < flashLayout[0].sector_num || last > flashLayout[FLASH_TOTAL_SECTORS - 1U].sector_num) {
        return KVR_FALSE;
      }
    }
    return FlashEraseSectors(first, last);
  }
}

} /* namespace */

void FlashInit(void)
{
  if (Present(kFlashEngine.init_hook)) kFlashEngine.init_hook();
  bootBlockInfo.base_addr = FLASH_INVALID_ADDRESS;
  blockInfo.base_addr = FLASH_INVALID_ADDRESS;
}

void FlashReinit(void) { FlashInit(); }

kvr_bool FlashWrite(kvr_addr addr, kvr_int32u len, kvr_int8u *data)
{
  addr = FlashTranslate(addr);
  if (FlashRangeValid(addr, len) == KVR_FALSE) return KVR_FALSE;
  /* No caller writes more than one block at a time; a longer write is refused rather than
   * carried across more than one block boundary. */
  if (len > FLASH_WRITE_BLOCK_SIZE) return KVR_FALSE;
  tFlashBlockInfo *block = (BlockBase(addr) == kUserBase) ? &bootBlockInfo : &blockInfo;
  return FlashAddToBlock(block, addr, data, len);
}

kvr_bool FlashErase(kvr_addr addr, kvr_int32u len)
{
  addr = FlashTranslate(addr);
  if (FlashRangeValid(addr, len) == KVR_FALSE) return KVR_FALSE;
  return FlashEraseRange<kFlashEngine.erase>(addr, len);
}

kvr_int32u FlashChecksumOf(const kvr_int32u *words, kvr_int8u count, tFlashChecksumKind kind)
{
  kvr_int32u sum = 0U;
  for (kvr_int8u i = 0U; i < count; ++i) sum += words[i];
  return (kind == tFlashChecksumKind::kOnesComplement) ? ~sum : (0U - sum);
}

kvr_bool FlashWriteChecksum(void)
{
  if (bootBlockInfo.base_addr == FLASH_INVALID_ADDRESS) return KVR_TRUE;
  kvr_int32u words[8];
  for (kvr_int8u i = 0U; i < kFlashEngine.checksum_words; ++i) words[i] = WordOf(&bootBlockInfo.data[4U * i]);
  const kvr_int32u cs = FlashChecksumOf(words, kFlashEngine.checksum_words, kFlashEngine.checksum);
  kvr_int8u bytes[4];
  for (kvr_int32u i = 0U; i < 4U; ++i) bytes[i] = (kvr_int8u)(cs >> (8U * i));
  return FlashWrite(kUserBase + BOOT_FLASH_VECTOR_TABLE_CS_OFFSET, 4U, bytes);
}

kvr_bool FlashVerifyChecksum(void)
{
  kvr_int32u words[8];
  for (kvr_int8u i = 0U; i < kFlashEngine.checksum_words; ++i) words[i] = MemReadUnaligned32(kUserBase + 4U * i);
  const kvr_int32u stored = MemReadUnaligned32(kUserBase + BOOT_FLASH_VECTOR_TABLE_CS_OFFSET);
  return (FlashChecksumOf(words, kFlashEngine.checksum_words, kFlashEngine.checksum) == stored) ? KVR_TRUE : KVR_FALSE;
}

/* Every other block first, the first block (vector table and signature) last, and the first
 * block not at all when another one failed: an interrupted or failed sequence never leaves a
 * valid signature over an incomplete program. */
kvr_bool FlashDone(void)
{
  if (blockInfo.base_addr != FLASH_INVALID_ADDRESS) {
    if (FlashWriteBlock(&blockInfo) == KVR_FALSE) return KVR_FALSE;
  }
  if (bootBlockInfo.base_addr != FLASH_INVALID_ADDRESS) {
    if (FlashWriteBlock(&bootBlockInfo) == KVR_FALSE) return KVR_FALSE;
  }
  if (Present(kFlashEngine.done_hook)) kFlashEngine.done_hook();
  return KVR_TRUE;
}

kvr_addr FlashGetUserProgBaseAddress(void) { return kUserBase; }

kvr_addr FlashGetUserProgEndAddress(void) { return kUserEnd; }

kvr_int8u FlashGetSector(kvr_addr address)
{
  for (kvr_int32u i = 0U; i < FLASH_TOTAL_SECTORS; ++i) {
    CopService();
    if (address >= flashLayout[i].sector_start && address - flashLayout[i].sector_start < flashLayout[i].sector_size) {
      return (kFlashEngine.erase == tFlashEraseKind::kByRowIndex) ? (kvr_int8u)i : flashLayout[i].sector_num;
    }
  }
  return FLASH_INVALID_SECTOR;
}

namespace {
const tFlashSector *FlashFindRow(kvr_int8u sector)
{
  for (kvr_int32u i = 0U; i < FLASH_TOTAL_SECTORS; ++i) {
    CopService();
    const kvr_int8u key = (kFlashEngine.erase == tFlashEraseKind::kByRowIndex) ? (kvr_int8u)i : flashLayout[i].sector_num;
    if (key == sector) return &flashLayout[i];
  }
  return KVR_NULL;
}
} /* namespace */

kvr_addr FlashGetSectorBaseAddr(kvr_int8u sector)
{
  const tFlashSector *row = FlashFindRow(sector);
  return (row != KVR_NULL) ? row->sector_start : FLASH_INVALID_ADDRESS;
}

kvr_int32u FlashGetSectorSize(kvr_int8u sector)
{
  const tFlashSector *row = FlashFindRow(sector);
  return (row != KVR_NULL) ? row->sector_size : 0U;
}
