/* Activation of the bootloader: the program watches UART0 for an XCP CONNECT and then
 * resets the chip, so that the bootloader answers the host's next CONNECT. */
#ifndef KVR_PROG_BOOT_H
#define KVR_PROG_BOOT_H

/* The Ethernet glue that the program shares with its bootloader takes the time base, the
 * build-time assertion and the watchdog service from here; the program has no watchdog to
 * serve, so its link wait only waits. */
#include "assert.h"
#include "time.h"
inline void CopService(void) {}

/* Sets up every transport on which a request can arrive (UART0). */
void BootComInit(void);
/* One step of every receiver; does not return when a request was recognised. */
void BootComCheckActivationRequest(void);
/* Resets the chip into the bootloader. */
[[noreturn]] void BootActivate(void);

#endif /* KVR_PROG_BOOT_H */
