/* The boot module: start-up of every module and the polled task loop a board's main runs. */
#include "boot.h"

void BootInit(void)
{
  CpuInit();
  CopInit();
  TimerInit();
  NvmInit();
#if (BOOT_FILE_SYS_ENABLE > 0)
  FileInit();
#endif
#if (BOOT_COM_ENABLE > 0)
  ComInit();
#endif
  BackDoorInit();
}

void BootTask(void)
{
  CopService();
  TimerUpdate();
#if (BOOT_FILE_SYS_ENABLE > 0)
  FileTask();
#endif
#if (BOOT_COM_ENABLE > 0)
  ComTask();
#endif
  BackDoorCheck();
}
