/* The stack's clock runs on the program's millisecond time base. */
#include "clock.h"
#include "time.h"

clock_time_t clock_time(void) { return (clock_time_t)TimerGet(); }
