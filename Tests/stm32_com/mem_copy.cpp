// The port's memory copy the serial transport calls, serving the (counted) watchdog per byte.
#include "boot.h"
#include "kvr_mem.h"

void CpuMemCopy(kvr_addr dest, kvr_addr src, kvr_int16u len)
{
  for (kvr_int16u i = 0U; i < len; i++) {
    MemWrite8(dest + i, MemRead8(src + i));
    CopService();
  }
}
