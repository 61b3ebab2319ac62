/* Watchdog service: forwards to the board's hooks when the board configures them. */
#include "boot.h"

#if (BOOT_COP_HOOKS_ENABLE > 0)
/* Supplied by the board: set up and serve its watchdog (or whatever it drives from it). */
void CopInitHook(void);
void CopServiceHook(void);
#endif

void CopInit(void)
{
#if (BOOT_COP_HOOKS_ENABLE > 0)
  CopInitHook();
#endif
}

void CopService(void)
{
#if (BOOT_COP_HOOKS_ENABLE > 0)
  CopServiceHook();
#endif
}
