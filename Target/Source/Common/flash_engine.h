/* The write-block engine of every port's flash driver: the layout table and its range checks,
 * the two write buffers that gather programmed bytes into whole blocks, the order in which
 * buffered blocks are programmed, and the user program's signature checksum.
 *
 * A port uses it from its flash.h, in this order:
 *   1. #define FLASH_WRITE_BLOCK_SIZE and BOOT_FLASH_VECTOR_TABLE_CS_OFFSET;
 *   2. #include "flash_engine.h";
 *   3. the layout table `flashLayout`: an array of tFlashSector, or written as runs of equal
 *      rows with FlashLayoutOf (below); with BOOT_FLASH_CUSTOM_LAYOUT_ENABLE > 0 the board's
 *      table from #include "flash_layout.h" instead;
 *   4. `inline constexpr tFlashEngineConfig kFlashEngine = { ... };`.
 * and implements in its flash.cpp the family steps:
 *   kvr_bool FlashProgramUnits(const tFlashBlockInfo *block, kvr_int32u first, kvr_int32u end);
 *       programs bytes [first, end) of the block (multiples of kFlashEngine.program_unit) in
 *       ascending order with the chip's program and read-back steps; KVR_FALSE at the first
 *       failing unit (unlock before, lock after, CopService per unit).
 *   kvr_bool FlashEraseSectors(kvr_int8u first, kvr_int8u last);   erase kinds by sector or row
 *       erases the rows' erase units; the engine has already checked first <= last and that
 *       both lie in the table.
 *   kvr_bool FlashErasePages(kvr_addr first_page, kvr_int16u count);  erase kind by page
 *       erases `count` pages of kFlashEngine.erase_unit bytes from `first_page` on.
 * The engine compiles with the port folder on the include path (it includes "flash.h") and
 * provides FlashInit, FlashReinit, FlashWrite, FlashErase, FlashWriteChecksum,
 * FlashVerifyChecksum, FlashDone and FlashGetUserProgBaseAddress, plus the table services
 * below. The layout table is checked when building (ascending, no gaps, alignment, checksum
 * word inside the first block). */
#ifndef KVR_FLASH_ENGINE_H
#define KVR_FLASH_ENGINE_H

#ifndef FLASH_WRITE_BLOCK_SIZE
#error "flash.h: define FLASH_WRITE_BLOCK_SIZE before including flash_engine.h"
#endif
#ifndef BOOT_FLASH_VECTOR_TABLE_CS_OFFSET
#error "flash.h: define BOOT_FLASH_VECTOR_TABLE_CS_OFFSET before including flash_engine.h"
#endif
#ifndef BOOT_FLASH_CUSTOM_LAYOUT_ENABLE
#define BOOT_FLASH_CUSTOM_LAYOUT_ENABLE (0)
#endif

#define FLASH_INVALID_ADDRESS (0xFFFFFFFFU)
#define FLASH_INVALID_SECTOR  (0xFFU)

/* One row of the layout table. Ports that compute erase pages from the address leave
 * `sector_num` out of their rows. */
struct tFlashSector {
  kvr_addr   sector_start;
  kvr_int32u sector_size;
  kvr_int8u  sector_num;
};

/* A run of equal rows, as layout tables are written: `count` rows of `size` bytes from `start`
 * on, numbered from `first_num` up (ports that erase by page leave the numbers out). */
struct tFlashRun {
  kvr_int32u count;
  kvr_int32u size;
  kvr_addr   start;
  kvr_int8u  first_num;
};

/* A layout table of N rows, indexed and iterated like an array. */
template <kvr_int32u N>
struct tFlashLayout {
  tFlashSector rows[N];
  constexpr const tFlashSector &operator[](kvr_int32u i) const { return rows[i]; }
  constexpr const tFlashSector *begin() const { return rows; }
  constexpr const tFlashSector *end() const { return rows + N; }
};

template <kvr_int32u R>
consteval kvr_int32u FlashRowCount(const tFlashRun (&runs)[R])
{
  kvr_int32u n = 0U;
  for (const tFlashRun &run : runs) n += run.count;
  return n;
}

/* The rows of the runs, in order:
 *   inline constexpr tFlashRun kFlashRuns[] = {{11U, 0x800U, 0x08002800U, 5U}, ...};
 *   inline constexpr auto flashLayout = FlashLayoutOf<FlashRowCount(kFlashRuns)>(kFlashRuns); */
template <kvr_int32u N, kvr_int32u R>
consteval tFlashLayout<N> FlashLayoutOf(const tFlashRun (&runs)[R])
{
  tFlashLayout<N> layout{};
  kvr_int32u i = 0U;
  for (const tFlashRun &run : runs) {
    for (kvr_int32u k = 0U; k < run.count; ++k, ++i) {
      layout.rows[i] = {run.start + k * run.size, run.size, (kvr_int8u)(run.first_num + k)};
    }
  }
  return layout;
}

/* A write buffer: the complete content that one block shall have. */
struct tFlashBlockInfo {
  kvr_addr  base_addr;  /* FLASH_INVALID_ADDRESS when empty */
  kvr_int8u data[FLASH_WRITE_BLOCK_SIZE];
};

/* How an erase request becomes erase steps. */
enum class tFlashEraseKind : kvr_int8u {
  kBySectorNumber, /* rows carry the numbers FlashEraseSectors takes */
  kByRowIndex,     /* FlashEraseSectors takes row indices; sector_num is not used */
  kByPage,         /* pages of erase_unit bytes computed from the address */
};

/* How the signature word is formed from the first vector table words. */
enum class tFlashChecksumKind : kvr_int8u {
  kTwosComplement, /* the summed words plus the checksum word add up to 0 */
  kOnesComplement, /* the checksum word is the summed words' sum with every bit inverted */
};

struct tFlashEngineConfig {
  tFlashEraseKind    erase;
  kvr_int32u         erase_unit;      /* page size (kByPage), or the size every row is a multiple
                                         of (0: each row is one erase unit of its own) */
  kvr_int32u         program_unit;    /* bytes per program step of FlashProgramUnits */
  tFlashChecksumKind checksum;
  kvr_int8u          checksum_words;  /* words 0 .. n-1 are summed: 7, or 6 on XMC1 */
  kvr_addr (*translate)(kvr_addr addr); /* maps an alias onto the table's addresses, or KVR_NULL */
  void (*init_hook)(void);            /* called first in FlashInit, or KVR_NULL */
  void (*done_hook)(void);            /* called when FlashDone succeeds, or KVR_NULL */
};

/* Derived from the port's or board's table. */
#define FLASH_TOTAL_SECTORS (sizeof(flashLayout) / sizeof(flashLayout[0]))
#define FLASH_END_ADDRESS \
  (flashLayout[FLASH_TOTAL_SECTORS - 1U].sector_start + flashLayout[FLASH_TOTAL_SECTORS - 1U].sector_size - 1U)

/* ---- public operations (the nvm layer calls these) ---- */
void     FlashInit(void);
void     FlashReinit(void);
kvr_bool FlashWrite(kvr_addr addr, kvr_int32u len, kvr_int8u *data);
kvr_bool FlashErase(kvr_addr addr, kvr_int32u len);
kvr_bool FlashWriteChecksum(void);
kvr_bool FlashVerifyChecksum(void);
kvr_bool FlashDone(void);
kvr_addr FlashGetUserProgBaseAddress(void);
kvr_addr FlashGetUserProgEndAddress(void);

/* ---- table services for the ports' family steps ---- */
/* sector_num (or the row index, kByRowIndex) of the row holding `address`, or FLASH_INVALID_SECTOR. */
kvr_int8u  FlashGetSector(kvr_addr address);
/* sector_start / sector_size of the first row with this sector_num (row index, kByRowIndex);
 * FLASH_INVALID_ADDRESS / 0 when there is none. */
kvr_addr   FlashGetSectorBaseAddr(kvr_int8u sector);
kvr_int32u FlashGetSectorSize(kvr_int8u sector);

/* ---- family steps the port implements (see above) ---- */
kvr_bool FlashProgramUnits(const tFlashBlockInfo *block, kvr_int32u first, kvr_int32u end);
kvr_bool FlashEraseSectors(kvr_int8u first_sector, kvr_int8u last_sector);
kvr_bool FlashErasePages(kvr_addr first_page, kvr_int16u count);

/* The signature word for the given first words of a vector table (checksum_words of them). */
kvr_int32u FlashChecksumOf(const kvr_int32u *words, kvr_int8u count, tFlashChecksumKind kind);

#endif /* KVR_FLASH_ENGINE_H */
