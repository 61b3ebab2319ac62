#ifndef KVR_CONF_H
#define KVR_CONF_H
/* The older core of the Nucleo-L476RG. */
#define BOOT_CORE_VERSION_1_4_0 (1)
#define BOOT_BACKDOOR_ENTRY_TIMEOUT_MS (50)
#include "../transports.h"
#endif
