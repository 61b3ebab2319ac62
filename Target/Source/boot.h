/* The core's umbrella header: every core, port and board module includes it first. */
#ifndef KVR_BOOT_H
#define KVR_BOOT_H

#include "kvr_conf.h"
#include "plausibility.h"
#include "types.h"
#include "assert.h"
#include "cop.h"
#include "cpu.h"
#include "nvm.h"
#include "timer.h"
#include "can.h"
#include "rs232.h"
#include "usb.h"
#include "com.h"
#include "xcp.h"
#include "backdoor.h"
#include "file.h"

void BootInit(void);
void BootTask(void);

#endif /* KVR_BOOT_H */
