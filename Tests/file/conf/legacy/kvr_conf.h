/* A board with the serial transport and firmware update from file (older core 1.4.0). */
#ifndef KVR_CONF_H
#define BOOT_CORE_VERSION_1_4_0 (1)
#define BOOT_BACKDOOR_ENTRY_TIMEOUT_MS (500)
#include "../current/kvr_conf.h"
#endif
