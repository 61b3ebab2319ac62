/* What distinguishes one STM32 family from another for CPU control and flash, as data: each
 * port folder's family.h holds one constant tStm32Family that the shared STM32 code reads. */
#ifndef KVR_STM32_PORT_H
#define KVR_STM32_PORT_H

#include "kvr_types.h"

/* How the user program's vector table is made active before the jump. */
enum class tStm32VectorTable : kvr_int8u {
  kVtor,    /* the vector table offset register points at the user program base */
  kRamCopy, /* F0: its first 0xC0 bytes are copied to RAM, and RAM is mapped at address 0 */
};

/* What one step of an erase names. */
enum class tStm32EraseStep : kvr_int8u {
  kSector,      /* F2, F4, F7: a chip sector number */
  kPageAddress, /* F0, F1, F3: an address inside the page */
  kPageIndex,   /* G0: the page index from the start of flash */
  kBankPage,    /* L4: the bank and the page index inside it */
};

struct tStm32Family {
  tStm32VectorTable vectors;
  tStm32EraseStep   erase_step;
  kvr_int32u        program_type;  /* HAL type code of one program unit */
  kvr_int32u        erase_type;    /* HAL type code of the erase */
  kvr_int32u        voltage_range; /* F2, F4, F7 sector erase; 0 elsewhere */
  kvr_bool          check_block_in_table; /* F0, G0: refuse a block outside the table */
  kvr_int32u        status_clear;  /* L4: flags written to the flash status register after
                                      unlocking (a stale option validity error); 0 elsewhere */
};

/* Start of the on-chip flash of every STM32 family. */
constexpr kvr_addr kStm32FlashBase = 0x08000000U;

#endif /* KVR_STM32_PORT_H */
