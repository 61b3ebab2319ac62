/* The bootloader's LED blinker: toggles the board's LED every interval while something calls
 * CopService, and switches it off before the user program starts. */
#ifndef KVR_LED_H
#define KVR_LED_H

#include "boot.h"

void LedBlinkInit(kvr_int16u interval_ms);
void LedBlinkTask(void);
void LedBlinkExit(void);

/* ---- supplied by the board ---- */
/* Drives the LED on (KVR_TRUE) or off. */
void LedSet(kvr_bool on);

#endif /* KVR_LED_H */
