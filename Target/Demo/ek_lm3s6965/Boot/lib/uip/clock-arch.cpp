/* The stack's clock runs on TimerGet, in milliseconds. */
#include "boot.h"
#include "clock.h"

clock_time_t clock_time(void) { return (clock_time_t)TimerGet(); }
