/* A board with the serial transport and the older firmware update from file on the older
 * core 1.4.0, as the DK-TM4C123G has them. */
#ifndef KVR_CONF_H
#define BOOT_CORE_VERSION_1_4_0 (1)
#define BOOT_FILE_OLDER_REVISION (1)
#define BOOT_BACKDOOR_ENTRY_TIMEOUT_MS (500)
#include "../current/kvr_conf.h"
#endif
