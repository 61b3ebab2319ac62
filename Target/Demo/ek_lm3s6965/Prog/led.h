/* The user LED on PF0 (lit at high level), blinking while the program runs. */
#ifndef KVR_PROG_LED_H
#define KVR_PROG_LED_H

/* PF0 as output, LED off. */
void LedInit(void);
/* Called on every pass of the main loop; changes the LED every 500 ms. */
void LedToggle(void);

#endif /* KVR_PROG_LED_H */
