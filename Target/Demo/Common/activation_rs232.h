/* Serial activation receiver of the demo programs: it watches the board's serial link for
 * an XCP CONNECT in the bootloader's serial frame (a length byte of 1 to 64, then the
 * packet) and reports it, so that the program can reset into its bootloader. It never
 * transmits. A length byte of 0 or above 64 is dropped, and a packet not complete 100 ms
 * after its length byte is dropped (elapsed time, so the counter's wrap is harmless).
 *
 * Two connect tests are in use across the boards:
 *   - kLength: command 0xFF in a packet of exactly 2 bytes (the mode is not looked at);
 *   - kMode:   command 0xFF with mode byte 0x00 (the length is not looked at: for a
 *              one-byte packet the mode byte is what an earlier packet left in the buffer,
 *              0 when there was none). */
#ifndef KVR_ACTIVATION_RS232_H
#define KVR_ACTIVATION_RS232_H

#include <stdint.h>

#include "rs232_frame.h"

/* Largest packet the receiver takes. */
#define ACTIVATION_RS232_RX_MAX_DATA (64U)

enum class tConnectTest : uint8_t { kLength, kMode };

struct tActivationRs232 {
  tRs232FrameRx frame;
  uint8_t xcpCtoReqPacket[ACTIVATION_RS232_RX_MAX_DATA + 1U]; /* [0] length byte, [1..N] packet */
};

/* Idle receiver with an empty buffer. */
void ActivationRs232Init(tActivationRs232 *rx);
/* One step, reading at most one character through `receive_byte` and the time through
 * `time_ms` when it needs it. True when this step completed a packet that passes `test`. */
bool ActivationRs232Check(tActivationRs232 *rx, tConnectTest test, tRs232FrameReceiveByte receive_byte,
                          tRs232FrameTime time_ms);

#endif /* KVR_ACTIVATION_RS232_H */
