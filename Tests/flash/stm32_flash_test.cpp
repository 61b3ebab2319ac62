// The flash driver of one STM32 board (its port, its layout table, the shared write-block
// engine) on the simulated chip: layout, range checks, when blocks are programmed, erase
// units, signature, and power cuts during a whole programming run.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "boot.h"
#include "flash.h"
#include "host_sim.h"
#include "kvr_mem.h"
#include "nor_flash.h"
#include "stm32_board_fakes.h"
#include "stm32_hal.h"
#include "stm32_sim.h"

namespace {

constexpr kvr_addr kBase = KVR_BOARD_USER_BASE;
// Address of the last usable byte, not one past it, so the size of the area is kEnd - kBase + 1.
constexpr kvr_addr kEnd = KVR_BOARD_USER_END;
constexpr kvr_int32u kBlock = FLASH_WRITE_BLOCK_SIZE;
constexpr kvr_int32u kFlashKb = KVR_BOARD_FLASH_KB;
// Differs from the erased value 0xFF, so an erase that strays below the user base shows up in
// BootloaderAreaIntact.
constexpr kvr_int8u kBootPattern = 0xA5U;
const std::string kBoard = KVR_BOARD_NAME;

using Bytes = std::vector<kvr_int8u>;

// The division by 251 keeps the pattern from repeating every 256 bytes, so data that lands in the
// wrong place is noticed: address 0 gives 0x3C and address 256 gives 0x3D. Different salts give
// different data at the same address.
kvr_int8u DataByte(kvr_addr addr, unsigned salt) { return static_cast<kvr_int8u>((addr * 7U + addr / 251U + salt) ^ 0x3CU); }

kvr_int32u Word(kvr_addr addr) { return MemRead32(addr); }

// Each test drives the Nvm calls against a fresh simulated chip, then compares the cells with
// written_ and the chip's operation log with what should have happened. PowerUp can be called
// again inside a test to start over; it leaves written_ alone, so a test that reuses the map must
// clear it.
class Stm32Flash : public ::testing::Test {
 protected:
  void SetUp() override { PowerUp(); }

  // A fresh chip: the bootloader's own flash holds a pattern, the user area is erased.
  void PowerUp()
  {
    flash_.reset();
    host::UnmapAll();
    host::ResetCore();
    flash_ = std::make_unique<host::NorFlash>(host::stm32::ChipFlash(kFlashKb), "flash");
    host::stm32::Install(flash_.get(), kFlashKb);
    // The pattern is put straight into the cells, without program operations, so it leaves no
    // entries in the operation log.
    for (kvr_addr a = flash_->Base(); a < kBase; ++a) flash_->Bytes()[a - flash_->Base()] = kBootPattern;
    fakes::Reset();
    seen_ = 0U;
    // Comes last because the driver needs the chip installed, and leaves both block buffers empty
    // for the test.
    NvmInit();
  }

  bool BootloaderAreaIntact() const
  {
    for (kvr_addr a = flash_->Base(); a < kBase; ++a) {
      if (flash_->At(a) != kBootPattern) return false;
    }
    return true;
  }

  // Notes the bytes before the call, whatever NvmWrite answers, and a later write to the same
  // address replaces the earlier value. Compare written_ with flash only when the writes were
  // accepted.
  kvr_bool Write(kvr_addr addr, kvr_int32u len, unsigned salt = 0U)
  {
    Bytes data(len);
    for (kvr_int32u i = 0; i < len; ++i) {
      data[i] = DataByte(addr + i, salt);
      written_[addr + i] = data[i];
    }
    return NvmWrite(addr, len, data.data());
  }

  // Block offsets (from the user base) programmed since the last call, in the order in which
  // programming of each began.
  std::vector<kvr_int32u> ProgrammedBlocks()
  {
    std::vector<kvr_int32u> blocks;
    const auto &ops = host::stm32::Flash().ops;
    // seen_ survives between calls, so each call reports only new operations. Calling it and
    // ignoring the result skips everything logged so far.
    for (; seen_ < ops.size(); ++seen_) {
      if (ops[seen_].kind != 'P') continue;
      // Rounds down to the block start: an operation at 3 * kBlock + 8 counts for offset 3 *
      // kBlock.
      const kvr_int32u b = (ops[seen_].addr - kBase) / kBlock * kBlock;
      // Only neighbouring repeats are merged. A block that is left and taken up again appears
      // twice, so interleaved programming would fail the comparison.
      if (blocks.empty() || blocks.back() != b) blocks.push_back(b);
    }
    return blocks;
  }

  std::size_t OpCount() const { return host::stm32::Flash().ops.size(); }

  std::unique_ptr<host::NorFlash> flash_;
  std::map<kvr_addr, kvr_int8u> written_;
  std::size_t seen_ = 0U;
};

// ---- layout table ----

TEST_F(Stm32Flash, LayoutTableCoversTheUserAreaInWholeChipEraseUnits)
{
  ASSERT_GE(FLASH_TOTAL_SECTORS, 1U);
  EXPECT_EQ(flashLayout[0].sector_start, kBase);
  EXPECT_EQ(NvmGetUserProgBaseAddress(), kBase);
  EXPECT_EQ(FLASH_END_ADDRESS, kEnd);
  EXPECT_EQ(kEnd, flash_->Base() + flash_->Size() - 1U) << "the default table runs to the end of the chip";
  for (std::size_t i = 0; i < FLASH_TOTAL_SECTORS; ++i) {
    const tFlashSector &row = flashLayout[i];
    SCOPED_TRACE("row " + std::to_string(i));
    if (i > 0) {
      // Rows must join without gap or overlap, since the range checks treat the user area as one
      // continuous stretch.
      EXPECT_EQ(row.sector_start, flashLayout[i - 1].sector_start + flashLayout[i - 1].sector_size);
    }
    const int first = flash_->UnitIndexOf(row.sector_start);
    ASSERT_GE(first, 0);
    EXPECT_EQ(flash_->UnitStart(static_cast<std::size_t>(first)), row.sector_start) << "row starts inside an erase unit";
    const kvr_addr next = row.sector_start + row.sector_size;
    // The last row ends at the end of the chip, where there is no following unit to look up.
    if (next <= kEnd) {
      const int after = flash_->UnitIndexOf(next);
      ASSERT_GE(after, 0);
      EXPECT_EQ(flash_->UnitStart(static_cast<std::size_t>(after)), next) << "row ends inside an erase unit";
    }
    if (kFlashEngine.erase == tFlashEraseKind::kBySectorNumber && kFlashEngine.erase_unit == 0U) {
      // F2, F4, F7: the row's number is the chip's sector number.
      EXPECT_EQ(row.sector_num, first);
      EXPECT_EQ(row.sector_size, flash_->UnitSize(static_cast<std::size_t>(first)));
    }
  }
  EXPECT_EQ(BOOT_FLASH_VECTOR_TABLE_CS_OFFSET, static_cast<kvr_int32u>(KVR_BOARD_CS_OFFSET));
  // The signature is protected by programming the first block last, which works only if the
  // checksum word is in that block.
  EXPECT_LE(BOOT_FLASH_VECTOR_TABLE_CS_OFFSET + 4U, kBlock) << "checksum word outside the first block";
}

// ---- range checks ----

struct RangeCase {
  const char *what;
  kvr_addr addr;
  kvr_int32u len;
};

TEST_F(Stm32Flash, RangesOutsideTheUserAreaAreRefusedAndTouchNothing)
{
  // The last two lengths are chosen so that address plus length wraps back into the area: kBase +
  // 0x10 plus 0xFFFFFFF8 is kBase + 8. A check that only compares this sum with the end would
  // accept them.
  const RangeCase cases[] = {
      {"length 0", kBase, 0U},
      {"ends one byte past the end", kEnd - 3U, 5U},
      {"starts below the base", kBase - 1U, 2U},
      {"wholly below the base", kBase - 0x100U, 4U},
      {"bootloader's first byte", 0x08000000U, 1U},
      {"one byte above the end", kEnd + 1U, 1U},
      {"far above the end", 0xF0000000U, 4U},
      {"wraps past 2^32", 0xFFFFFFF0U, 0x20U},
      {"length that wraps from inside", kBase + 0x10U, 0xFFFFFFF8U},
      {"above the end, wrapping back into the area", kEnd + 0x100U, (0U - (kEnd + 0x100U)) + kBase + 8U},
  };
  for (const RangeCase &c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t ops = OpCount();
    const kvr_int8u byte = 0U;
    Bytes data(64, 0U);
    // For lengths above the 64-byte buffer only one real byte stands behind the pointer, so the
    // driver has to refuse the range before it reads any data.
    EXPECT_EQ(NvmWrite(c.addr, c.len, c.len <= data.size() ? data.data() : const_cast<kvr_int8u *>(&byte)), KVR_FALSE);
    EXPECT_EQ(NvmErase(c.addr, c.len), KVR_FALSE);
    EXPECT_EQ(OpCount(), ops);
  }
  // NvmDone succeeds with nothing to program, which shows that no refused write left bytes in a
  // buffer.
  EXPECT_EQ(NvmDone(), KVR_TRUE);
  EXPECT_TRUE(ProgrammedBlocks().empty());
  EXPECT_TRUE(BootloaderAreaIntact());
}

// Counterpart of the refusals: one byte at each limit must pass. The two bytes lie in different
// blocks, so both buffers are used, and the data is checked after NvmDone has programmed them.
TEST_F(Stm32Flash, FirstAndLastByteOfTheUserAreaAreAccepted)
{
  ASSERT_EQ(NvmErase(kEnd, 1U), KVR_TRUE);
  ASSERT_EQ(NvmErase(kBase, 1U), KVR_TRUE);
  EXPECT_EQ(Write(kEnd, 1U), KVR_TRUE);
  EXPECT_EQ(Write(kBase, 1U), KVR_TRUE);
  EXPECT_EQ(NvmDone(), KVR_TRUE);
  EXPECT_EQ(flash_->At(kEnd), written_[kEnd]);
  EXPECT_EQ(flash_->At(kBase), written_[kBase]);
}

// A block-aligned write of exactly kBlock bytes is the longest that passes; one byte more is
// refused even though the range lies inside the user area.
TEST_F(Stm32Flash, WriteLongerThanOneBlockIsRefused)
{
  ASSERT_EQ(NvmErase(kBase, 4U * kBlock), KVR_TRUE);
  EXPECT_EQ(Write(kBase + kBlock, kBlock + 1U), KVR_FALSE);
  EXPECT_EQ(Write(kBase + kBlock, kBlock), KVR_TRUE);
}

// ---- when blocks are programmed ----

struct Step {
  char kind;  // 'W' write, 'D' NvmDone
  kvr_int32u offset;
  kvr_int32u len;
  std::vector<kvr_int32u> programmed;  // block offsets this step programs, in order
};

struct Sequence {
  const char *name;
  std::vector<Step> steps;
};

// The cases rest on two buffers: one reserved for the first block and one for whichever other
// block was written last. Only a write that needs the second buffer for a different block programs
// anything. So with 3 * S buffered, a write at S - 2 of 4 bytes needs block S and pushes 3 * S
// out, while a write wholly inside the first block pushes out nothing.
std::vector<Sequence> Sequences()
{
  const kvr_int32u S = kBlock;
  std::vector<Sequence> seqs = {
      {"write inside the first block waits for NvmDone, which programs it last",
       {{'W', 0x10U, 16U, {}}, {'W', 3U * S, 8U, {}}, {'W', 4U * S, 8U, {3U * S}}, {'D', 0, 0, {4U * S, 0U}}}},
      {"write across the end of the first block keeps the first block buffered",
       {{'W', S - 4U, 8U, {}}, {'D', 0, 0, {S, 0U}}}},
      {"write from the first block into block B programs block A first",
       {{'W', 3U * S, 4U, {}}, {'W', S - 2U, 4U, {3U * S}}, {'D', 0, 0, {S, 0U}}}},
      {"writes into the buffered block add up without programming",
       {{'W', 2U * S, 4U, {}}, {'W', 2U * S + 8U, 4U, {}}, {'D', 0, 0, {2U * S}}}},
      {"NvmDone without a first-block write writes no checksum",
       {{'W', 5U * S, 10U, {}}, {'D', 0, 0, {5U * S}}}},
      {"write from the first block into the block already buffered keeps its bytes, programs nothing",
       {{'W', S + 8U, 8U, {}}, {'W', S - 4U, 8U, {}}, {'W', S + 32U, 4U, {}}, {'D', 0, 0, {S, 0U}}}},
      {"write into the first block leaves the other buffered block unprogrammed",
       {{'W', 3U * S, 4U, {}}, {'W', 0x10U, 4U, {}}, {'D', 0, 0, {3U * S, 0U}}}},
  };
  Sequence fill{"ascending fill programs a block once the next block starts", {{'W', 0U, 32U, {}}}};
  // Block S is completely filled here, yet no step expects it to be programmed: a full buffer
  // waits for the next block or for NvmDone.
  for (kvr_int32u o = 0; o < S; o += 64U) fill.steps.push_back({'W', S + o, 64U, {}});
  fill.steps.push_back({'W', 2U * S, 1U, {S}});
  fill.steps.push_back({'D', 0, 0, {2U * S, 0U}});
  seqs.push_back(fill);
  return seqs;
}

TEST_F(Stm32Flash, WriteSequencesProgramTheRightBlocksAtTheRightTime)
{
  for (const Sequence &seq : Sequences()) {
    SCOPED_TRACE(seq.name);
    PowerUp();
    // The map still holds the bytes of the previous sequence, which are no longer on the new chip.
    written_.clear();
    ASSERT_EQ(NvmErase(kBase, 8U * kBlock), KVR_TRUE);
    // Moves the log position past the erase, so the first step sees only its own operations.
    ProgrammedBlocks();
    bool first_block_written = false;
    for (std::size_t i = 0; i < seq.steps.size(); ++i) {
      const Step &s = seq.steps[i];
      SCOPED_TRACE("step " + std::to_string(i));
      if (s.kind == 'W') {
        first_block_written |= s.offset < kBlock;
        // The step number is the salt, so bytes from different steps differ and data from the
        // wrong write is recognised.
        ASSERT_EQ(Write(kBase + s.offset, s.len, static_cast<unsigned>(i)), KVR_TRUE);
      } else {
        ASSERT_EQ(NvmDone(), KVR_TRUE);
      }
      EXPECT_EQ(ProgrammedBlocks(), s.programmed);
    }
    const kvr_addr cs = kBase + BOOT_FLASH_VECTOR_TABLE_CS_OFFSET;
    for (const auto &[addr, byte] : written_) {
      // NvmDone puts the computed signature over these four bytes, so they need not match what was
      // written.
      if (addr >= cs && addr < cs + 4U) continue;
      ASSERT_EQ(flash_->At(addr), byte) << std::hex << addr;
    }
    // Blocks are programmed whole, so bytes nobody wrote must go out as 0xFF and not as leftovers
    // from an earlier block in the buffer.
    for (kvr_addr a = kBase; a < kBase + 8U * kBlock; ++a) {
      if (written_.count(a) == 0U && (a < cs || a >= cs + 4U)) {
        ASSERT_EQ(flash_->At(a), 0xFFU) << std::hex << a;
      }
    }
    // Any write to the first block is enough for a valid signature, because it is computed over
    // whatever the seven words hold, erased ones included. Without such a write the checksum word
    // must stay erased.
    if (first_block_written) {
      EXPECT_EQ(NvmVerifyChecksum(), KVR_TRUE);
    } else {
      EXPECT_EQ(Word(cs), 0xFFFFFFFFU);
      EXPECT_EQ(NvmVerifyChecksum(), KVR_FALSE);
    }
    EXPECT_TRUE(BootloaderAreaIntact());
  }
}

// NvmDone programs the other block before the first one. When that fails it must stop there,
// because going on would put a valid signature over a program with a hole in it.
TEST_F(Stm32Flash, FailedBlockInNvmDoneLeavesTheFirstBlockUnprogrammed)
{
  ASSERT_EQ(NvmErase(kBase, 4U * kBlock), KVR_TRUE);
  ASSERT_EQ(Write(kBase, 32U), KVR_TRUE);
  ASSERT_EQ(Write(kBase + 2U * kBlock, 8U), KVR_TRUE);
  ProgrammedBlocks();
  // Fault numbers count from the chip's running total, so Operations() + 1 is the very next one,
  // here the first unit that NvmDone programs.
  flash_->FailAt(flash_->Operations() + 1U);
  EXPECT_EQ(NvmDone(), KVR_FALSE);
  for (kvr_int32u b : ProgrammedBlocks()) EXPECT_NE(b, 0U) << "first block programmed after a failure";
  EXPECT_TRUE(flash_->IsErased(kBase, kBlock));
  EXPECT_EQ(NvmVerifyChecksum(), KVR_FALSE);
}

TEST_F(Stm32Flash, ProgrammingOverUnerasedFlashFails)
{
  ASSERT_EQ(NvmErase(kBase, 4U * kBlock), KVR_TRUE);
  ASSERT_EQ(Write(kBase + 2U * kBlock, 8U, 1U), KVR_TRUE);
  ASSERT_EQ(NvmDone(), KVR_TRUE);
  NvmInit();
  // The new run skips the erase, so this block still holds the data with salt 1. The write itself
  // succeeds since it only fills the buffer; the clash appears in NvmDone.
  ASSERT_EQ(Write(kBase + 2U * kBlock, 8U, 2U), KVR_TRUE);
  EXPECT_EQ(NvmDone(), KVR_FALSE);
}

TEST_F(Stm32Flash, UnitThatReadsBackWrongFailsTheBlockAtOnce)
{
  ASSERT_EQ(NvmErase(kBase, 4U * kBlock), KVR_TRUE);
  ASSERT_EQ(Write(kBase + 2U * kBlock, kBlock), KVR_TRUE);
  host::stm32::Flash().report_program_errors = false;  // the HAL says OK, the cells stay erased
  // The third program operation fails, so units 0 and 1 are programmed and unit 2, at offset 2 *
  // program_unit, stays erased. With the HAL reporting success, only reading the flash back can
  // reveal it.
  flash_->FailAt(flash_->Operations() + 3U);
  EXPECT_EQ(NvmDone(), KVR_FALSE);
  EXPECT_TRUE(flash_->IsErased(kBase + 2U * kBlock + 2U * kFlashEngine.program_unit, kFlashEngine.program_unit));
  EXPECT_TRUE(flash_->IsErased(kBase + 2U * kBlock + 3U * kFlashEngine.program_unit, kBlock - 3U * kFlashEngine.program_unit))
      << "programming went on after a unit read back wrong";
  // Every unlock needs its lock on the error path as well, or the flash would stay open to writes
  // after a failed block.
  EXPECT_EQ(host::stm32::Flash().locks, host::stm32::Flash().unlocks);
}

TEST_F(Stm32Flash, UnitWhoseLastByteReadsBackWrongFailsTheBlock)
{
  // Only the unit's last byte comes back wrong (the upper half of a double word on G0 and L4).
  const kvr_addr block = kBase + 2U * kBlock;
  const kvr_int32u unit = kFlashEngine.program_unit;
  ASSERT_EQ(NvmErase(kBase, 4U * kBlock), KVR_TRUE);
  // Every byte of the data is nonzero, so the byte forced to 0x00 below must differ from it.
  // Programming can only clear bits, and 0x00 stays 0x00.
  Bytes data(kBlock, 0xA5U);
  ASSERT_EQ(NvmWrite(block, kBlock, data.data()), KVR_TRUE);
  host::stm32::Flash().report_program_errors = false;  // the HAL says OK over a stuck cell
  // Spoils just the last byte of the first unit. A read-back that compares only the first part of
  // a unit would miss it.
  flash_->Bytes()[block + unit - 1U - flash_->Base()] = 0x00U;
  EXPECT_EQ(NvmDone(), KVR_FALSE);
  EXPECT_TRUE(flash_->IsErased(block + unit, kBlock - unit)) << "programming went on after the unit read back wrong";
  EXPECT_EQ(host::stm32::Flash().locks, host::stm32::Flash().unlocks);
}

// The watchdog must be served from inside the long loops, so the counts are taken separately for
// erasing, buffering and programming. They are lower bounds; extra calls are allowed.
TEST_F(Stm32Flash, ErasingAndProgrammingServeTheWatchdogPerUnit)
{
  fakes::cop_services = 0;
  ASSERT_EQ(NvmErase(kBase, 2U * kBlock), KVR_TRUE);
  const long after_erase = fakes::cop_services;
  EXPECT_GE(after_erase, 1);
  ASSERT_EQ(Write(kBase + kBlock, kBlock), KVR_TRUE);
  EXPECT_GE(fakes::cop_services - after_erase, static_cast<long>(kBlock)) << "once per byte taken over";
  const long before_done = fakes::cop_services;
  ASSERT_EQ(NvmDone(), KVR_TRUE);
  EXPECT_GE(fakes::cop_services - before_done, static_cast<long>(kBlock / kFlashEngine.program_unit));
}

// One write goes to each buffer, so NvmInit has to empty both. A leftover from an aborted download
// would otherwise be programmed by the next NvmDone.
TEST_F(Stm32Flash, NvmInitDropsBufferedData)
{
  ASSERT_EQ(NvmErase(kBase, 4U * kBlock), KVR_TRUE);
  ASSERT_EQ(Write(kBase, 32U), KVR_TRUE);
  ASSERT_EQ(Write(kBase + 2U * kBlock, 8U), KVR_TRUE);
  NvmInit();
  EXPECT_EQ(NvmDone(), KVR_TRUE);
  EXPECT_TRUE(ProgrammedBlocks().empty());
  EXPECT_TRUE(flash_->IsErased(kBase, 4U * kBlock));
}

// ---- erase ----

// The chip units an erase of [addr, addr + len) must erase: the pages it touches, or on the
// table ports every unit of the rows it touches.
std::vector<kvr_addr> ExpectedErased(const host::NorFlash &f, kvr_addr addr, kvr_int32u len)
{
  kvr_addr lo = addr;
  // The last byte touched, not one past it, so a range that ends exactly on a unit boundary does
  // not pull in the next unit.
  kvr_addr hi = addr + len - 1U;
  if (kFlashEngine.erase != tFlashEraseKind::kByPage) {
    for (const tFlashSector &row : flashLayout) {
      // The two ends are widened separately, since a range can start in one row and end in
      // another. Rows in between are covered by the span from lo to hi.
      if (addr >= row.sector_start && addr - row.sector_start < row.sector_size) lo = row.sector_start;
      if (hi >= row.sector_start && hi - row.sector_start < row.sector_size) hi = row.sector_start + row.sector_size - 1U;
    }
  }
  std::vector<kvr_addr> units;
  for (std::size_t i = 0; i < f.UnitCount(); ++i) {
    const kvr_addr s = f.UnitStart(i);
    // A unit counts when it overlaps the span at all. Units are visited in address order, so the
    // result can be compared directly with the list of erased units.
    if (s + f.UnitSize(i) - 1U >= lo && s <= hi) units.push_back(s);
  }
  return units;
}

TEST_F(Stm32Flash, EraseClearsExactlyTheUnitsTheRangeTouches)
{
  // A table with a single row has no row boundary, so the middle of that row stands in for it.
  const kvr_addr row1 = FLASH_TOTAL_SECTORS > 1U ? flashLayout[1].sector_start : kBase + flashLayout[0].sector_size / 2U;
  const RangeCase cases[] = {
      {"first byte", kBase, 1U},
      {"last byte", kEnd, 1U},
      {"two bytes across the first row boundary", row1 - 1U, 2U},
      {"last byte of the first 0x400 bytes, one byte", kBase + 0x3FFU, 1U},
      {"last byte of the first 0x400 bytes, two bytes", kBase + 0x3FFU, 2U},
      {"a middle byte", kBase + (kEnd - kBase) / 2U, 1U},
      {"the whole user area", kBase, kEnd - kBase + 1U},
  };
  for (const RangeCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Mark every unit of the user area as programmed.
    for (std::size_t i = 0; i < flash_->UnitCount(); ++i) {
      // One cleared byte is enough to make a unit count as not erased. This is repeated for each
      // case because the one before has erased some units.
      if (flash_->UnitStart(i) >= kBase) flash_->Bytes()[flash_->UnitStart(i) - flash_->Base()] = 0x00U;
    }
    ASSERT_EQ(NvmErase(c.addr, c.len), KVR_TRUE);
    std::vector<kvr_addr> erased;
    for (std::size_t i = 0; i < flash_->UnitCount(); ++i) {
      if (flash_->IsErased(flash_->UnitStart(i), flash_->UnitSize(i))) erased.push_back(flash_->UnitStart(i));
    }
    // Compares complete lists, so a unit erased without need fails the test just like one that was
    // missed.
    EXPECT_EQ(erased, ExpectedErased(*flash_, c.addr, c.len));
    EXPECT_TRUE(BootloaderAreaIntact());
  }
  EXPECT_EQ(host::stm32::Flash().locks, host::stm32::Flash().unlocks);
}

TEST_F(Stm32Flash, EraseFailureStopsAtTheFailingUnit)
{
  // Here each table row is one erase unit, and the checks below need three of them: one erased,
  // one that fails and one that must not be reached.
  if (kFlashEngine.erase == tFlashEraseKind::kBySectorNumber && kFlashEngine.erase_unit == 0U && FLASH_TOTAL_SECTORS < 3U) {
    GTEST_SKIP();
  }
  for (std::size_t i = 0; i < flash_->UnitCount(); ++i) {
    if (flash_->UnitStart(i) >= kBase) flash_->Bytes()[flash_->UnitStart(i) - flash_->Base()] = 0x00U;
  }
  const std::vector<kvr_addr> all = ExpectedErased(*flash_, kBase, kEnd - kBase + 1U);
  // The second erase fails, so all[0] is erased while all[1] and all[2] keep the zero byte set
  // above.
  flash_->FailAt(flash_->Operations() + 2U);
  EXPECT_EQ(NvmErase(kBase, kEnd - kBase + 1U), KVR_FALSE);
  EXPECT_TRUE(flash_->IsErased(all[0], flash_->UnitSize(static_cast<std::size_t>(flash_->UnitIndexOf(all[0])))));
  EXPECT_FALSE(flash_->IsErased(all[1], 1U));
  EXPECT_FALSE(flash_->IsErased(all[2], 1U)) << "erase went on after a failure";
  EXPECT_EQ(host::stm32::Flash().locks, host::stm32::Flash().unlocks);
}

// Cases the families are known for, each on its board.
#if defined(KVR_BOARD_IS_olimex_stm32p405)
TEST_F(Stm32Flash, F4EraseAcrossASectorBoundaryErasesBothSectors)
{
  // Two bytes are far less than a sector, so a count worked out from the length alone would give
  // one. The sectors have to come from the first and last address.
  ASSERT_EQ(NvmErase(0x0800BFFFU, 2U), KVR_TRUE);  // last byte of sector 2, first of sector 3
  std::vector<kvr_addr> erased;
  for (const auto &op : host::stm32::Flash().ops) erased.push_back(op.addr);
  EXPECT_EQ(erased, (std::vector<kvr_addr>{0x08008000U, 0x0800C000U}));
}
#endif

#if defined(KVR_BOARD_IS_stm32f091)
TEST_F(Stm32Flash, F0TouchingA32KRowErasesAllSixteenPages)
{
  // The address lies in the 32 KB row that starts at 0x08010000. That row is 0x8000 / 0x800 = 16
  // pages, and all are erased for a single touched byte.
  ASSERT_EQ(NvmErase(0x08012345U, 1U), KVR_TRUE);
  const auto &ops = host::stm32::Flash().ops;
  ASSERT_EQ(ops.size(), 16U);
  for (kvr_int32u k = 0; k < 16U; ++k) EXPECT_EQ(ops[k].addr, 0x08010000U + k * 0x800U);
}
#endif

#if defined(KVR_BOARD_IS_olimexino_stm32)
TEST_F(Stm32Flash, F1EraseCountsEveryPageTheRangeTouches)
{
  // 0x080083FF is the last byte of the page at 0x08008000. One byte stays in that page and two
  // bytes reach the next, so the log shows the first page twice and 0x08008400 once.
  ASSERT_EQ(NvmErase(0x080083FFU, 1U), KVR_TRUE);
  ASSERT_EQ(NvmErase(0x080083FFU, 2U), KVR_TRUE);
  std::vector<kvr_addr> erased;
  for (const auto &op : host::stm32::Flash().ops) erased.push_back(op.addr);
  EXPECT_EQ(erased, (std::vector<kvr_addr>{0x08008000U, 0x08008000U, 0x08008400U}));
}
#endif

#if defined(KVR_BOARD_IS_stm32g071)
TEST_F(Stm32Flash, G0RowIsErasedByPageIndex)
{
  ASSERT_EQ(NvmErase(0x08008000U, 1U), KVR_TRUE);
  std::vector<kvr_int32u> pages;
  // The row starts 0x8000 bytes into the flash, which is page 16 with pages of 0x800, and its 32
  // KB run to page 31.
  for (kvr_int32u p = 16U; p < 32U; ++p) pages.push_back(p);
  EXPECT_EQ(host::stm32::Flash().erase_pages, pages);
}
#endif

#if defined(KVR_BOARD_IS_stm32l476)
// 0x08080000 is the first byte of the upper half of the flash. Which bank that is depends on the
// swap bit, so the driver must read the bit at each erase; a bank fixed by address would erase the
// other half once the banks are swapped.
TEST_F(Stm32Flash, L4BankFollowsTheBankSwap)
{
  ASSERT_EQ(NvmErase(0x08080000U, 1U), KVR_TRUE);
  EXPECT_EQ(host::stm32::Flash().erase_banks.back(), FLASH_BANK_2);
  EXPECT_EQ(host::stm32::Flash().erase_pages.back(), 0U);
  host::stm32::State().syscfg = stm32::SYSCFG_MEMRMP_FB_MODE;  // banks swapped
  // Dirties one byte at that address, so the final check proves that the second erase reached this
  // place and did not just find it erased.
  flash_->Bytes()[0x80000U] = 0U;
  ASSERT_EQ(NvmErase(0x08080000U, 1U), KVR_TRUE);
  EXPECT_EQ(host::stm32::Flash().erase_banks.back(), FLASH_BANK_1);
  EXPECT_EQ(host::stm32::Flash().erase_pages.back(), 0U);
  EXPECT_TRUE(flash_->IsErased(0x08080000U, 0x800U));
}

TEST_F(Stm32Flash, L4FlashSizeWordLeftUnsetCountsAsOneMegabyte)
{
  MemWrite16(stm32::FLASHSIZE_BASE_L4, 0xFFFFU);
  ASSERT_EQ(NvmErase(0x08080000U, 1U), KVR_TRUE);
  EXPECT_EQ(host::stm32::Flash().erase_banks.back(), FLASH_BANK_2);
  EXPECT_EQ(host::stm32::Flash().erase_pages.back(), 0U);
  // The last page below the middle of a 1 MB chip: 0x7F800 / 0x800 = 255. Together with page 0 of
  // bank 2 above, it fixes the split at exactly 512 KB.
  ASSERT_EQ(NvmErase(0x0807F800U, 1U), KVR_TRUE);
  EXPECT_EQ(host::stm32::Flash().erase_banks.back(), FLASH_BANK_1);
  EXPECT_EQ(host::stm32::Flash().erase_pages.back(), 255U);
}

TEST_F(Stm32Flash, L4StaleOptionValidityErrorIsClearedBeforeProgramming)
{
  host::stm32::Flash().sr = 0x8000U;  // as some parts come out of reset
  ASSERT_EQ(NvmErase(kBase, 1U), KVR_TRUE);
  // Set again so that programming meets the stale flag by itself, whatever the erase did to the
  // register.
  host::stm32::Flash().sr = 0x8000U;
  kvr_int8u data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(NvmWrite(kBase + kBlock, 8U, data), KVR_TRUE);
  EXPECT_EQ(NvmDone(), KVR_TRUE);
  EXPECT_EQ(MemRead32(kBase + kBlock), 0x04030201U);
}
#endif

#if defined(KVR_BOARD_IS_stm32f767) || defined(KVR_BOARD_IS_stm32f746)
TEST_F(Stm32Flash, F7SectorElevenExistsOnlyOnTheTwoMegabyteChip)
{
  kvr_int8u data[1] = {0x12U};
  // The address is 1.75 MB into the flash, so the range check has to follow the chip size of the
  // board. Accepting the write only fills a buffer.
  EXPECT_EQ(NvmWrite(0x081C0000U, 1U, data), kFlashKb == 2048U ? KVR_TRUE : KVR_FALSE);
}
#endif

#if defined(KVR_BOARD_IS_stm32f767)
// In dual-bank mode the sector numbers of the table name other places, among them the
// bootloader's own sectors: nothing is erased or programmed.
TEST_F(Stm32Flash, F7DualBankModeRefusesEraseAndProgram)
{
  // Done while the chip is still in single-bank mode, so the later failure cannot come from flash
  // that was not erased.
  ASSERT_EQ(NvmErase(kBase, kBlock), KVR_TRUE);
  host::stm32::Flash().optcr &= ~stm32::flash_f2f4f7::OPTCR_NDBANK;
  const std::size_t ops = OpCount();
  EXPECT_EQ(NvmErase(kBase + 0x20000U, 1U), KVR_FALSE);
  // Still succeeds in dual-bank mode because it only fills the buffer. The mode has to be checked
  // again when NvmDone starts to program.
  ASSERT_EQ(Write(kBase + kBlock, kBlock), KVR_TRUE);
  EXPECT_EQ(NvmDone(), KVR_FALSE);
  EXPECT_EQ(OpCount(), ops) << "flash was touched in dual-bank mode";
  EXPECT_TRUE(BootloaderAreaIntact());
}
#endif

// ---- signature ----

TEST_F(Stm32Flash, ErasedOrHalfWrittenUserAreaNeverVerifies)
{
  EXPECT_EQ(NvmVerifyChecksum(), KVR_FALSE);
  // A vector table whose checksum word was never written (the image's placeholder).
  ASSERT_EQ(NvmErase(kBase, kBlock), KVR_TRUE);
  // Turns the erased checksum word into 0xFFFFFFEE. The seven erased words sum to 0xFFFFFFF9 and
  // would need 7 there, so the check must fail.
  flash_->Bytes()[kBase - flash_->Base() + BOOT_FLASH_VECTOR_TABLE_CS_OFFSET] = 0xEEU;
  EXPECT_EQ(NvmVerifyChecksum(), KVR_FALSE);
}

TEST_F(Stm32Flash, SignatureIsWrittenOverThePlaceholder)
{
  ASSERT_EQ(NvmErase(kBase, kBlock), KVR_TRUE);
  // Ends right after the checksum word. The whole table therefore lies in the first block and
  // stays buffered until NvmDone.
  kvr_int8u table[BOOT_FLASH_VECTOR_TABLE_CS_OFFSET + 4U];
  for (kvr_int32u i = 0; i < sizeof table; ++i) table[i] = DataByte(i, 9U);
  const kvr_int32u placeholder = 0x55AA11EEU;
  for (kvr_int32u i = 0; i < 4U; ++i) table[BOOT_FLASH_VECTOR_TABLE_CS_OFFSET + i] = static_cast<kvr_int8u>(placeholder >> (8U * i));
  for (kvr_int32u off = 0; off < sizeof table; off += 60U) {
    const kvr_int32u n = std::min<kvr_int32u>(60U, sizeof table - off);
    ASSERT_EQ(NvmWrite(kBase + off, n, &table[off]), KVR_TRUE);
  }
  EXPECT_EQ(NvmVerifyChecksum(), KVR_FALSE) << "the check must read flash, not the buffers";
  ASSERT_EQ(NvmDone(), KVR_TRUE);
  kvr_int32u sum = 0U;
  for (kvr_int32u k = 0; k < 7U; ++k) sum += Word(kBase + 4U * k);
  // Worked out here from the words in flash, independently of the engine: the seven words plus the
  // checksum must add up to 0 modulo 2^32.
  EXPECT_EQ(Word(kBase + BOOT_FLASH_VECTOR_TABLE_CS_OFFSET), 0U - sum);
  EXPECT_NE(Word(kBase + BOOT_FLASH_VECTOR_TABLE_CS_OFFSET), placeholder);
  EXPECT_EQ(NvmVerifyChecksum(), KVR_TRUE);
}

// ---- power cut at every flash operation of a programming run ----

struct Image {
  Bytes bytes;     // as built, with the placeholder in the checksum word
  Bytes expected;  // as it must end up in flash
  Bytes old;       // a complete older program already in flash
};

Image MakeImage()
{
  Image img;
  // Three full blocks and a partial one, so the run programs blocks during the writes and leaves
  // both the last block and the first to NvmDone.
  const kvr_int32u len = 3U * kBlock + 100U;
  img.bytes.resize(len);
  img.old.resize(len);
  for (kvr_int32u i = 0; i < len; ++i) {
    img.bytes[i] = DataByte(i, 1U);
    // The salts differ by 76, so old and new differ in every byte outside the checksum word and a
    // mix of the two cannot pass for either.
    img.old[i] = DataByte(i, 77U);
  }
  const kvr_int32u cs = BOOT_FLASH_VECTOR_TABLE_CS_OFFSET;
  // Stores either the placeholder or the negated sum of words 0 to 6, low byte first: 0x55AA11EE
  // becomes EE 11 AA 55.
  auto seal = [&](Bytes &b, bool placeholder_only) {
    kvr_int32u sum = 0U;
    for (kvr_int32u k = 0; k < 7U; ++k) {
      sum += static_cast<kvr_int32u>(b[4 * k]) | (static_cast<kvr_int32u>(b[4 * k + 1]) << 8) |
             (static_cast<kvr_int32u>(b[4 * k + 2]) << 16) | (static_cast<kvr_int32u>(b[4 * k + 3]) << 24);
    }
    const kvr_int32u w = placeholder_only ? 0x55AA11EEU : 0U - sum;
    for (kvr_int32u i = 0; i < 4U; ++i) b[cs + i] = static_cast<kvr_int8u>(w >> (8U * i));
  };
  seal(img.bytes, true);
  // Copied after the placeholder is in, then sealed with the real sum, so bytes and expected
  // differ only in the checksum word.
  img.expected = img.bytes;
  seal(img.expected, false);
  seal(img.old, false);
  return img;
}

// The host's run: erase, then the image in chunks of 1 to 63 bytes, then NvmDone.
bool ProgrammingRun(const Image &img)
{
  NvmInit();
  if (NvmErase(kBase, static_cast<kvr_int32u>(img.bytes.size())) == KVR_FALSE) return false;
  kvr_int32u off = 0U;
  for (unsigned i = 0; off < img.bytes.size(); ++i) {
    // Lengths run 1, 18, 35, 52, 6 and so on, capped by what is left. Such uneven chunks start at
    // odd addresses and cross block boundaries at changing places.
    const kvr_int32u n = std::min<kvr_int32u>((i * 17U) % 63U + 1U, static_cast<kvr_int32u>(img.bytes.size()) - off);
    Bytes chunk(img.bytes.begin() + off, img.bytes.begin() + off + n);
    if (NvmWrite(kBase + off, n, chunk.data()) == KVR_FALSE) return false;
    off += n;
  }
  return NvmDone() == KVR_TRUE;
}

// The cut is repeated at every operation, first cleanly and then in the middle of the operation.
// After each one the next boot may find a valid signature only over a complete program. This holds
// because the first block is erased before new data goes in and its checksum unit is programmed
// last.
TEST_F(Stm32Flash, PowerCutAtAnyOperationNeverLeavesAValidSignatureOverAnIncompleteProgram)
{
  const Image img = MakeImage();
  auto install_old = [&] {
    for (std::size_t i = 0; i < img.old.size(); ++i) flash_->Bytes()[kBase - flash_->Base() + i] = img.old[i];
  };
  auto user_bytes = [&] {
    return Bytes(flash_->Bytes().begin() + (kBase - flash_->Base()),
                 flash_->Bytes().begin() + (kBase - flash_->Base()) + img.bytes.size());
  };
  install_old();
  flash_->ResetCounter();
  // A run without faults comes first: it proves the image arrives as expected and counts the
  // operations that the loops below will cut.
  ASSERT_TRUE(ProgrammingRun(img));
  ASSERT_EQ(user_bytes(), img.expected);
  const std::uint64_t total = flash_->Operations();
  ASSERT_GT(total, 3U * kBlock / kFlashEngine.program_unit);

  for (bool torn : {false, true}) {
    // Stops below total, so an operation always remains to be cut and each run must throw.
    for (std::uint64_t cut = 0; cut < total; ++cut) {
      SCOPED_TRACE((torn ? "torn operation " : "cut after operation ") + std::to_string(cut));
      PowerUp();
      install_old();
      // Restarts the count so that cut is measured from the start of this run, as total was.
      flash_->ResetCounter();
      flash_->CutAfter(cut, torn);
      EXPECT_THROW(ProgrammingRun(img), host::PowerCut);
      // Power is back: without this the fault would still be armed during the simulated next boot.
      flash_->ClearFaults();
      // The next boot, on the flash as the cut left it.
      host::stm32::ResetChip();
      NvmInit();
      if (NvmVerifyChecksum() == KVR_TRUE) {
        const Bytes now = user_bytes();
        // The old program is a valid outcome too: a clean cut at 0 comes before the first erase
        // and leaves it whole. The full contents are compared, since the signature covers only
        // seven words.
        ASSERT_TRUE(now == img.expected || now == img.old) << "valid signature over an incomplete program";
      }
      ASSERT_TRUE(BootloaderAreaIntact());
    }
  }
}

}  // namespace
