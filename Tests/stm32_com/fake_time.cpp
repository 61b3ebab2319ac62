/*
 * Keeps time, step and service count in globals that carry over between tests until Reset.
 * HAL_GetTick reads through TimerGet and so advances the clock too, and CpuMemCopy counts one
 * service per byte.
 */
#include "fake_time.h"

#include "kvr_mem.h"

namespace fake_time {
kvr_int32u now = 0U;
kvr_int32u step = 0U;
int cop_calls = 0;
void Reset()
{
  now = 0U;
  step = 0U;
  cop_calls = 0;
}
}  // namespace fake_time

kvr_int32u TimerGet(void)
{
  const kvr_int32u t = fake_time::now;
  fake_time::now += fake_time::step;
  return t;
}

void CopService(void) { fake_time::cop_calls++; }

void CpuMemCopy(kvr_addr dest, kvr_addr src, kvr_int16u len)
{
  for (kvr_int16u i = 0U; i < len; i++) {
    MemWrite8(dest + i, MemRead8(src + i));
    CopService();
  }
}

// The ports give the HAL its tick from TimerGet.
uint32_t HAL_GetTick(void) { return TimerGet(); }
