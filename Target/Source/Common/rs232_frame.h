/* The serial frame of XCP, used by every serial transport and by the demo programs'
 * activation receivers: one length byte N, then the N packet bytes, in both directions.
 * There is no start mark, checksum or trailer; a receiver finds the next length byte only
 * by counting and falls back into step by dropping a packet that is not complete
 * RS232_CTO_RX_PACKET_TIMEOUT_MS after its length byte.
 *
 * Interface (plain fixed-width types, so the demo programs use it without the core):
 *   - tRs232FrameRx: the receiver state; zero-initialised it is idle. Give it a buffer of
 *     max_data + 1 bytes (`packet`) and the largest accepted packet (`max_data`, 1 to 255).
 *   - Rs232FrameReceive(rx, receive_byte, time_ms): one step, reading at most one character
 *     through `receive_byte` (1 with the character stored, 0 when none is waiting). Returns
 *     the length N (1 to max_data) of a packet completed by this step, whose bytes are then
 *     at packet + 1; 0 otherwise. `time_ms` is read only when a length byte arrives or no
 *     character came while a packet is in progress; its wrap-around is harmless.
 *   - Rs232FrameTransmit(data, len, transmit_byte, service): sends the length byte and the
 *     `len` packet bytes through `transmit_byte`, calling `service` (the watchdog) before
 *     each packet byte. Returns 1 when every call of `transmit_byte` returned 1, else 0
 *     (every byte is offered all the same).
 * Neither function blocks beyond what the byte functions do. */
#ifndef KVR_RS232_FRAME_H
#define KVR_RS232_FRAME_H

#include <stdint.h>

/* Time from a packet's length byte to its last byte. */
#define RS232_CTO_RX_PACKET_TIMEOUT_MS (100U)

struct tRs232FrameRx {
  uint8_t *packet;      /* max_data + 1 bytes: [0] the length byte, [1..N] the packet */
  uint8_t  max_data;    /* largest packet accepted */
  uint8_t  rx_length;   /* packet bytes received so far */
  uint8_t  in_progress; /* 1 while a packet is being received */
  uint32_t start_time;  /* time_ms() when the length byte arrived */
};

typedef uint8_t (*tRs232FrameReceiveByte)(uint8_t *data);
typedef uint8_t (*tRs232FrameTransmitByte)(uint8_t data);
typedef uint32_t (*tRs232FrameTime)(void);
typedef void (*tRs232FrameService)(void);

uint8_t Rs232FrameReceive(tRs232FrameRx *rx, tRs232FrameReceiveByte receive_byte,
                          tRs232FrameTime time_ms);
uint8_t Rs232FrameTransmit(const uint8_t *data, uint8_t len, tRs232FrameTransmitByte transmit_byte,
                           tRs232FrameService service);

#endif /* KVR_RS232_FRAME_H */
