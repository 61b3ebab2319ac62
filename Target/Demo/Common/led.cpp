/* LED blinker: half a period of `ledBlinkIntervalMs` on, the same off; the first call after
 * start-up lights it at once. */
#include "led.h"

namespace {
kvr_int16u ledBlinkIntervalMs;
kvr_bool   ledOn = KVR_FALSE;
kvr_int32u nextBlinkEvent = 0U;
} /* namespace */

void LedBlinkInit(kvr_int16u interval_ms)
{
  ledBlinkIntervalMs = interval_ms;
}

void LedBlinkTask(void)
{
  if (TimerGet() < nextBlinkEvent)
  {
    return;
  }
  if (ledOn == KVR_TRUE)
  {
    ledOn = KVR_FALSE;
    LedSet(KVR_FALSE);
  }
  else
  {
    ledOn = KVR_TRUE;
    LedSet(KVR_TRUE);
  }
  nextBlinkEvent = TimerGet() + ledBlinkIntervalMs;
}

/* The remembered state stays: a blinker that keeps running may write "off" once more. */
void LedBlinkExit(void)
{
  LedSet(KVR_FALSE);
}

/* No board has a watchdog: the two watchdog hooks only blink the LED. */
void CopInitHook(void)
{
  LedBlinkInit(100U);
}

void CopServiceHook(void)
{
  LedBlinkTask();
}
