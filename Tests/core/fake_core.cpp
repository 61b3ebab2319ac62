// Recording stand-ins for the core modules that the boot module drives.
#include "fake_port.h"

namespace { void Record(const char *name) { fake::port().calls.emplace_back(name); } }

#if (BOOT_COM_ENABLE > 0)
void ComInit(void) { Record("ComInit"); }
void ComTask(void) { Record("ComTask"); }
#endif
void BackDoorInit(void) { Record("BackDoorInit"); }
void BackDoorCheck(void) { Record("BackDoorCheck"); }
#if (BOOT_FILE_SYS_ENABLE > 0)
void FileInit(void) { Record("FileInit"); }
void FileTask(void) { Record("FileTask"); }
#endif
