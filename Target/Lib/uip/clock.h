/* The stack's time base: clock_time() counts CLOCK_SECOND ticks per second; the board's
 * clock-arch.h gives clock_time_t and CLOCK_CONF_SECOND. */
#ifndef KVR_UIP_CLOCK_H
#define KVR_UIP_CLOCK_H

#include "clock-arch.h"

#define CLOCK_SECOND CLOCK_CONF_SECOND

clock_time_t clock_time(void);

#endif /* KVR_UIP_CLOCK_H */
