/* Backdoor entry window: after reset the bootloader waits for a host for a configured time
 * (plus any extension a transport asks for) before it starts the user program, or a
 * firmware update from file where the board requests one. */
#include "boot.h"

namespace {

kvr_bool   backdoorOpen = KVR_FALSE;
kvr_int32u backdoorOpenTime = 0;
#if (BOOT_CORE_VERSION_1_4_0 == 0)
kvr_int32u backdoorExtensionTime = 0;
#endif

kvr_bool BackDoorTimeHasPassed(void)
{
#if (BOOT_CORE_VERSION_1_4_0 == 0)
  const kvr_int32u end = backdoorOpenTime + backdoorExtensionTime + (kvr_int32u)BOOT_BACKDOOR_ENTRY_TIMEOUT_MS;
#else
  const kvr_int32u end = backdoorOpenTime + (kvr_int32u)BOOT_BACKDOOR_ENTRY_TIMEOUT_MS;
#endif
  return (TimerGet() >= end) ? KVR_TRUE : KVR_FALSE;
}

}  // namespace

void BackDoorInit(void)
{
  backdoorOpen = KVR_TRUE;
#if (BOOT_CORE_VERSION_1_4_0 == 0)
  BackDoorRestartTimer();
#else
  backdoorOpenTime = TimerGet();
#endif
  BackDoorCheck();
}

void BackDoorCheck(void)
{
#if (BOOT_COM_ENABLE > 0)
  /* A connected host holds the window open however long it stays. */
  if (ComIsConnected() == KVR_TRUE) {
    return;
  }
#endif
#if (BOOT_FILE_SYS_ENABLE > 0)
  if (FileIsIdle() == KVR_FALSE) {
    return;
  }
#endif
  /* The window closes only once. */
  if (backdoorOpen != KVR_TRUE) {
    return;
  }
  if (BackDoorTimeHasPassed() != KVR_TRUE) {
    return;
  }
  backdoorOpen = KVR_FALSE;
#if (BOOT_FILE_SYS_ENABLE > 0)
  if (FileHandleFirmwareUpdateRequest() == KVR_FALSE) {
    CpuStartUserProgram();
  }
#else
  CpuStartUserProgram();
#endif
  /* When the program could not be started the bootloader stays and keeps serving XCP. */
}

#if (BOOT_CORE_VERSION_1_4_0 == 0)
void BackDoorSetExtension(kvr_int32u extension_ms) { backdoorExtensionTime = extension_ms; }

kvr_int32u BackDoorGetExtension(void) { return backdoorExtensionTime; }

void BackDoorRestartTimer(void)
{
  if (backdoorOpen == KVR_TRUE) {
    backdoorOpenTime = TimerGet();
  }
}
#endif
