/* Millisecond time base: the SysTick exception adds one to the counter; the main loop reads
 * it with one 32-bit access, which is consistent on Cortex-M without masking. */
#include "time.h"
#include "ti_sysctl.h"
#include "ti_systick.h"

namespace {
/* Written in the interrupt, so read from memory on every call. */
volatile uint32_t millisecond_counter;
} /* namespace */

void TimerInit(void)
{
  SysTickPeriodSet(SysCtlClockGet() / 1000U);
  SysTickEnable();
  SysTickIntEnable();
  TimerSet(0U);
}

void TimerSet(uint32_t timer_value)
{
  millisecond_counter = timer_value;
}

uint32_t TimerGet(void)
{
  return millisecond_counter;
}

extern "C" void TimerISRHandler(void)
{
  millisecond_counter = millisecond_counter + 1U;
}
