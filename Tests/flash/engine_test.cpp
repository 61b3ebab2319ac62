// The write-block engine with the shapes of the other ports (1 KB and 256-byte blocks, one's-
// complement and six-word signatures, an address alias, rows by index, start and end hooks),
// over a plain port on the simulated NOR flash: the engine must serve them unchanged.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "boot.h"
#include "flash.h"
#include "host_sim.h"
#include "kvr_mem.h"
#include "nor_flash.h"

namespace {

// Points at the fixture's flash so that the port functions at the end, which are free functions
// and cannot see the fixture, reach the same chip. Set in SetUp, null again after TearDown.
host::NorFlash *chip;
std::vector<kvr_addr> programmed;  // program units in order
std::vector<std::pair<int, int>> erase_calls;
int init_hooks;
int done_hooks;

// The layouts of the three shapes differ, so addresses are taken from the table: the XMC1 shape
// gives 0x10003000 here and 0x10003018 for kCs.
constexpr kvr_addr kBase = flashLayout[0].sector_start;
constexpr kvr_int32u kBlock = FLASH_WRITE_BLOCK_SIZE;
constexpr kvr_addr kCs = kBase + BOOT_FLASH_VECTOR_TABLE_CS_OFFSET;

host::NorFlash::Geometry Geometry()
{
  host::NorFlash::Geometry g{TEST_FLASH_BASE, TEST_FLASH_UNITS, 4U, 0xFFU};
#ifdef TEST_FLASH_UNIFORM_TAIL
  // Repeats the last unit until the chip is full size. The S32K shape lists 2 units of 0x1000 and
  // adds 126, which makes 128 units, or 0x80000 bytes.
  for (unsigned i = 0; i < TEST_FLASH_UNIFORM_TAIL; ++i) g.erase_units.push_back(g.erase_units.back());
#endif
  return g;
}

class Engine : public ::testing::Test {
 protected:
  void SetUp() override
  {
    host::UnmapAll();
    flash_ = std::make_unique<host::NorFlash>(Geometry());
    chip = flash_.get();
    programmed.clear();
    erase_calls.clear();
    // The counters go to zero before NvmInit, which runs the start hook; in the other order that
    // call would be lost from the count.
    init_hooks = done_hooks = 0;
    NvmInit();
  }
  void TearDown() override
  {
    chip = nullptr;
    flash_.reset();
  }

  // Splits each word low byte first, the order in which MemRead32 puts it together again:
  // 0x20001000 is sent as 00 10 00 20.
  kvr_bool WriteWords(kvr_addr addr, const std::vector<kvr_int32u> &words)
  {
    std::vector<kvr_int8u> b;
    for (kvr_int32u w : words) {
      for (unsigned i = 0; i < 4U; ++i) b.push_back(static_cast<kvr_int8u>(w >> (8U * i)));
    }
    return NvmWrite(addr, static_cast<kvr_int32u>(b.size()), b.data());
  }

  std::unique_ptr<host::NorFlash> flash_;
};

TEST_F(Engine, TableIsTheUserAreaOfTheChip)
{
  EXPECT_EQ(FLASH_END_ADDRESS, chip->Base() + chip->Size() - 1U);
  EXPECT_EQ(NvmGetUserProgBaseAddress(), kBase);
}

// The pairs straddle each limit by one byte, and 0xFFFFFFFC plus 8 wraps round to 4, so a check of
// the end address alone would miss it. The operation count shows the refusal comes before the chip
// is touched.
TEST_F(Engine, RangeOutsideTheAreaIsRefused)
{
  kvr_int8u b[4] = {};
  EXPECT_EQ(NvmWrite(kBase - 1U, 2U, b), KVR_FALSE);
  EXPECT_EQ(NvmWrite(FLASH_END_ADDRESS, 2U, b), KVR_FALSE);
  EXPECT_EQ(NvmWrite(FLASH_END_ADDRESS + 1U, 1U, b), KVR_FALSE);
  EXPECT_EQ(NvmErase(0xFFFFFFFCU, 8U), KVR_FALSE);
  EXPECT_EQ(NvmErase(kBase, 0U), KVR_FALSE);
  EXPECT_TRUE(erase_calls.empty());
  EXPECT_EQ(chip->Operations(), 0U);
}

TEST_F(Engine, SignatureIsFormedAndVerifiedTheConfiguredWay)
{
  ASSERT_EQ(NvmErase(kBase, kBlock), KVR_TRUE);
  // Words 0 to 6 that sum to 0 (0 to 5 where six are summed), and a host value in the
  // checksum word that must be replaced.
  ASSERT_EQ(WriteWords(kBase, {0x20001000U, 0x10000001U, 0xF0000000U, 0x0FFFFFFFU, 0x12345678U, 0U - 0x42346678U, 0x55AA11EEU}), KVR_TRUE);
  // With the signature in word 6 (offset 0x18) the host value is already in place. In the other
  // shapes word 6 is summed, so the host value goes to kCs and word 6 becomes 0. Rewriting it
  // works because the first block is still only in its buffer.
  if (BOOT_FLASH_VECTOR_TABLE_CS_OFFSET >= 0x1CU) {
    ASSERT_EQ(WriteWords(kCs, {0x55AA11EEU}), KVR_TRUE);
    ASSERT_EQ(WriteWords(kBase + 24U, {0U}), KVR_TRUE);
  }
  ASSERT_EQ(NvmDone(), KVR_TRUE);
  // The summed words come to 0 modulo 2^32, so the two's complement is 0 and the one's complement
  // is 0xFFFFFFFF.
  const kvr_int32u expected = (kFlashEngine.checksum == tFlashChecksumKind::kOnesComplement) ? 0xFFFFFFFFU : 0U;
  EXPECT_EQ(MemRead32(kCs), expected);
  EXPECT_EQ(NvmVerifyChecksum(), KVR_TRUE);
  // One bit off in a summed word breaks it.
  chip->Bytes()[kBase - chip->Base() + 4U] &= 0xFEU;
  EXPECT_EQ(NvmVerifyChecksum(), KVR_FALSE);
}

TEST_F(Engine, ErasedAreaNeverVerifies) { EXPECT_EQ(NvmVerifyChecksum(), KVR_FALSE); }

TEST_F(Engine, FirstBlockIsProgrammedLastWithItsChecksumUnitLast)
{
  ASSERT_EQ(NvmErase(kBase, 4U * kBlock), KVR_TRUE);
  ASSERT_EQ(WriteWords(kBase, {1U, 2U, 3U}), KVR_TRUE);
  ASSERT_EQ(WriteWords(kBase + 2U * kBlock, {4U}), KVR_TRUE);
  ASSERT_EQ(NvmDone(), KVR_TRUE);
  ASSERT_FALSE(programmed.empty());
  EXPECT_EQ(programmed.front(), kBase + 2U * kBlock) << "the other block goes first";
  const kvr_int32u unit = kFlashEngine.program_unit;
  // Rounds the checksum address down to its program unit. With 256-byte units and offset 0x18 that
  // is the start of the block; with 8-byte units offset 0x3F8 is itself a unit start.
  EXPECT_EQ(programmed.back(), kCs - (kCs - kBase) % unit) << "the checksum unit goes last";
  // Both blocks are programmed whole, although only a few words of each were written: 1 KB blocks
  // in 256-byte units make 8 entries.
  EXPECT_EQ(programmed.size(), 2U * kBlock / unit);
}

// The write is split at the block boundary: one word stays in the first block's buffer, the other
// goes to the buffer for later blocks. Only the write to a third block forces that second buffer
// out.
TEST_F(Engine, WriteAcrossTheFirstBlockKeepsItBufferedUntilDone)
{
  ASSERT_EQ(NvmErase(kBase, 4U * kBlock), KVR_TRUE);
  ASSERT_EQ(WriteWords(kBase + kBlock - 4U, {0x11111111U, 0x22222222U}), KVR_TRUE);
  EXPECT_TRUE(programmed.empty());
  ASSERT_EQ(WriteWords(kBase + 3U * kBlock, {0x33333333U}), KVR_TRUE);
  ASSERT_FALSE(programmed.empty());
  EXPECT_EQ(programmed.front(), kBase + kBlock);
  ASSERT_EQ(NvmDone(), KVR_TRUE);
  EXPECT_EQ(MemRead32(kBase + kBlock), 0x22222222U);
  EXPECT_EQ(MemRead32(kBase + kBlock - 4U), 0x11111111U);
}

#if defined(TEST_KIND_XMC4)
// The alias is moved up by 0x04000000, so 0x0800C000 and 0x0C00C000 are one place. The limits must
// be checked after the move: 0x08040000 becomes 0x0C040000, one past the end.
TEST_F(Engine, CachedAliasLandsInTheSameBuffers)
{
  ASSERT_EQ(NvmErase(0x0800C000U, 1U), KVR_TRUE);
  ASSERT_EQ(WriteWords(0x0800C000U, {0xA0A0A0A0U}), KVR_TRUE);
  ASSERT_EQ(WriteWords(0x0C00C004U, {0xB0B0B0B0U}), KVR_TRUE);
  EXPECT_TRUE(programmed.empty()) << "both went into the first block";
  ASSERT_EQ(NvmDone(), KVR_TRUE);
  EXPECT_EQ(MemRead32(0x0C00C000U), 0xA0A0A0A0U);
  EXPECT_EQ(MemRead32(0x0C00C004U), 0xB0B0B0B0U);
  kvr_int8u b[1] = {};
  EXPECT_EQ(NvmWrite(0x08040000U, 1U, b), KVR_FALSE) << "alias above the end";
  EXPECT_EQ(NvmWrite(0x0800BFFFU, 1U, b), KVR_FALSE) << "alias below the base";
}
#endif

#if defined(TEST_KIND_S32K)
TEST_F(Engine, RowsAreErasedByIndexAndHooksBracketTheSequence)
{
  EXPECT_EQ(init_hooks, 1);
  ASSERT_EQ(NvmErase(0x8000U, 1U), KVR_TRUE);
  ASSERT_EQ(NvmErase(0x2FFFU, 2U), KVR_TRUE);
  // These are table indexes, not sector numbers: 0x8000 starts row 6, whose sector number is 8,
  // and the bytes 0x2FFF and 0x3000 lie in rows 0 and 1.
  EXPECT_EQ(erase_calls, (std::vector<std::pair<int, int>>{{6, 6}, {0, 1}}));
  ASSERT_EQ(WriteWords(kBase + 2U * kBlock, {1U, 2U}), KVR_TRUE);
  ASSERT_EQ(NvmDone(), KVR_TRUE);
  EXPECT_EQ(done_hooks, 1);
  // A failing sequence does not end with the done hook.
  NvmInit();
  EXPECT_EQ(init_hooks, 2);
  ASSERT_EQ(WriteWords(kBase + 2U * kBlock, {5U, 6U}), KVR_TRUE);
  EXPECT_EQ(NvmDone(), KVR_FALSE) << "programmed over unerased flash";
  EXPECT_EQ(done_hooks, 1);
}
#endif

}  // namespace

// ---- a plain port over the simulated flash ----

void CpuMemCopy(kvr_addr dest, kvr_addr src, kvr_int16u len)
{
  for (kvr_int32u i = 0; i < len; ++i) MemWrite8(dest + i, MemRead8(src + i));
}

// Programs the offsets from first up to but not including end, and stops at the first refused
// unit. A unit is logged only once it has succeeded, so the tests can read the log as the order of
// real programming.
kvr_bool FlashProgramUnits(const tFlashBlockInfo *block, kvr_int32u first, kvr_int32u end)
{
  for (kvr_int32u off = first; off < end; off += kFlashEngine.program_unit) {
    if (!chip->Program(block->base_addr + off, &block->data[off], kFlashEngine.program_unit)) return KVR_FALSE;
    programmed.push_back(block->base_addr + off);
  }
  return KVR_TRUE;
}

// Both ends are inclusive. The loop counter is wider than the 8-bit arguments, so a last sector of
// 255 still ends the loop.
kvr_bool FlashEraseSectors(kvr_int8u first_sector, kvr_int8u last_sector)
{
  erase_calls.emplace_back(first_sector, last_sector);
  for (kvr_int32u s = first_sector; s <= last_sector; ++s) {
    const kvr_addr start = FlashGetSectorBaseAddr(static_cast<kvr_int8u>(s));
    const kvr_int32u size = FlashGetSectorSize(static_cast<kvr_int8u>(s));
    if (start == FLASH_INVALID_ADDRESS) return KVR_FALSE;
    // A table row can hold several erase units of the chip, such as eight of 0x1000 in a 0x8000
    // row, so the walk advances by the size of each unit.
    for (kvr_addr a = start; a < start + size; a += chip->UnitSize(static_cast<std::size_t>(chip->UnitIndexOf(a)))) {
      if (!chip->EraseUnitAt(a)) return KVR_FALSE;
    }
  }
  return KVR_TRUE;
}

// None of the three shapes erases by page, so a call that lands here fails the erase.
kvr_bool FlashErasePages(kvr_addr, kvr_int16u) { return KVR_FALSE; }

void TestFlashInitHook(void) { ++init_hooks; }
void TestFlashDoneHook(void) { ++done_hooks; }
