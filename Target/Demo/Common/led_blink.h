/* LED blinker of the demo programs: the LED changes once LED_TOGGLE_MS have passed since
 * its last change, timed from that change (not from the missed deadline), so a main loop
 * that was held up gives one late change, never a burst. The time is an unsigned
 * difference, so the 2^32 ms wrap of the millisecond counter does not disturb it.
 * The board supplies the pin through `set` (1: on, 0: off). */
#ifndef KVR_LED_BLINK_H
#define KVR_LED_BLINK_H

#include <stdint.h>

/* Time between two changes of the LED: a blink period of 1 s, half of it on. */
#define LED_TOGGLE_MS (500U)

/* Zero-initialised: LED off, last change at time 0. */
struct tLedBlink {
  uint8_t  led_toggle_state;   /* 0 off, 1 on */
  uint32_t timer_counter_last; /* time of the last change, in ms */
};

typedef void (*tLedSet)(uint8_t on);

/* One pass of the main loop at time `now_ms`: changes the LED through `set` when it is due. */
void LedBlinkStep(tLedBlink *led, uint32_t now_ms, tLedSet set);

#endif /* KVR_LED_BLINK_H */
