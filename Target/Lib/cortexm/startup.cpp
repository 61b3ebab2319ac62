/* C run-time set-up on the chip: .data from its load address, .bss cleared, then main.
 * Word copies only: the linker script aligns all three ranges to 4 bytes. */
#include "startup.h"

extern "C" [[gnu::naked]] void reset_handler(void)
{
  __asm volatile(
      "ldr r0, =__stack_top__\n"
      "mov sp, r0\n"
      "b Reset_Handler\n");
}

extern "C" void Reset_Handler(void)
{
  const kvr_int32u *src = __data_load__;
  for (kvr_int32u *dst = __data_start__; dst < __data_end__; ++dst, ++src)
  {
    *dst = *src;
  }
  for (kvr_int32u *dst = __bss_start__; dst < __bss_end__; ++dst)
  {
    *dst = 0U;
  }
  (void)main();
  /* main never returns; should it ever, stop here rather than run off into flash. */
  for (;;)
  {
  }
}
