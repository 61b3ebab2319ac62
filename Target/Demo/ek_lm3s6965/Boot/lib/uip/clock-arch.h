/* The stack's clock: the bootloader's millisecond timer. */
#ifndef KVR_CLOCK_ARCH_H
#define KVR_CLOCK_ARCH_H

#include <stdint.h>

typedef int32_t clock_time_t;
#define CLOCK_CONF_SECOND 1000

#endif /* KVR_CLOCK_ARCH_H */
