/* CAN activation of the demo programs: whether a received frame is the host's XCP CONNECT,
 * in the three forms the chip families use. The program never transmits on CAN.
 *
 *   - kIdentifierDlc2 (STM32): the frame's identifier and its IDE bit equal the receive
 *     identifier (bit 31 set: a 29-bit identifier), byte 0 is 0xFF and the DLC is 2; the
 *     mode byte is not looked at.
 *   - kDlc2 (S32K): byte 0 is 0xFF and the DLC is 2; the receive buffer's filter chose the
 *     frame, so the identifier is not looked at.
 *   - kBytesFf00 (XMC, EK-LM3S8962): bytes 0 and 1 are 0xFF and 0x00, whatever the DLC; bytes
 *     the frame did not carry count as 0. The filter chose the frame.
 * A DLC above 8 is taken as it came (it never matches 2); only 8 data bytes exist. */
#ifndef KVR_CAN_ACTIVATION_H
#define KVR_CAN_ACTIVATION_H

#include <stdint.h>

/* Bit 31 of a configured identifier marks a 29-bit identifier. */
#define CAN_ACTIVATION_EXT_ID_FLAG (0x80000000U)

enum class tCanConnectTest : uint8_t { kIdentifierDlc2, kDlc2, kBytesFf00 };

struct tCanActivationFrame {
  uint32_t id;      /* 11- or 29-bit identifier as received */
  uint8_t extended; /* 1: the frame carried a 29-bit identifier (IDE) */
  uint8_t dlc;      /* 0 to 15 */
  uint8_t data[8];
};

/* True when `frame` is a CONNECT for a program listening on `rx_id` under `test`. */
bool CanActivationIsConnect(tCanConnectTest test, uint32_t rx_id, const tCanActivationFrame *frame);

#endif /* KVR_CAN_ACTIVATION_H */
