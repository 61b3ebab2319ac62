/* The non-volatile memory layer: the same in every port, it forwards the core's requests to
 * the port's flash driver. */
#include "boot.h"
#include "flash.h"

void NvmInit(void) { FlashInit(); }

void NvmReinit(void) { FlashReinit(); }

kvr_bool NvmWrite(kvr_addr addr, kvr_int32u len, kvr_int8u *data) { return FlashWrite(addr, len, data); }

kvr_bool NvmErase(kvr_addr addr, kvr_int32u len) { return FlashErase(addr, len); }

kvr_bool NvmVerifyChecksum(void) { return FlashVerifyChecksum(); }

kvr_addr NvmGetUserProgBaseAddress(void) { return FlashGetUserProgBaseAddress(); }

kvr_addr NvmGetUserProgEndAddress(void) { return FlashGetUserProgEndAddress(); }

/* The checksum goes into the buffered first block before anything is programmed. */
kvr_bool NvmDone(void)
{
  if (FlashWriteChecksum() == KVR_FALSE) return KVR_FALSE;
  return FlashDone();
}
