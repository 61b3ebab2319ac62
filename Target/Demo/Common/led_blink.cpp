/* LED blinker of the demo programs. */
#include "led_blink.h"

void LedBlinkStep(tLedBlink *led, uint32_t now_ms, tLedSet set)
{
  if ((uint32_t)(now_ms - led->timer_counter_last) < LED_TOGGLE_MS)
  {
    return;
  }
  led->led_toggle_state = (led->led_toggle_state == 0U) ? 1U : 0U;
  set(led->led_toggle_state);
  led->timer_counter_last = now_ms;
}
