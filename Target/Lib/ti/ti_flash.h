/* TI flash controller routines: word programming and 1 KB block erase. Both return when
 * the controller has finished; 0 means success. The LM3S boards call the erase FlashClear. */
#ifndef KVR_TI_FLASH_H
#define KVR_TI_FLASH_H

#include "kvr_lib_types.h"

/* Programs `count` bytes (a multiple of 4) from `data` to the word-aligned `address`. */
kvr_int32s FlashProgram(const kvr_int32u *data, kvr_addr address, kvr_int32u count);
/* Erases the 1 KB block at the 1 KB aligned `address`. */
kvr_int32s FlashClear(kvr_addr address);
/* The two user registers (the board's MAC address where programmed; 0xFFFFFFFF erased). */
kvr_int32s FlashUserGet(kvr_int32u *user0, kvr_int32u *user1);

#endif /* KVR_TI_FLASH_H */
