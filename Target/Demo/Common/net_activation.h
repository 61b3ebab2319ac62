/* TCP activation of the demo programs on the Ethernet boards: the program runs the same
 * TCP/IP stack and DHCP client as its bootloader, listens on the bootloader's XCP port and
 * recognises an XCP CONNECT there (4 header bytes, then the packet), so that it can hand
 * control to the bootloader. It never sends TCP data itself; the stack sends only what it
 * sends by itself (connection set-up, acknowledgements, ARP, DHCP).
 *
 * The board supplies the Ethernet device (netdev_*), the stack's clock and its uip-conf.h,
 * and calls these functions from its own NetInit, NetTask and NetApp with its time. The
 * periodic (500 ms) and ARP (10 s) deadlines are compared as signed differences, so the
 * 2^32 ms wrap of the millisecond counter does not stop the stack.
 *
 * Two request tests are in use across the boards:
 *   - kExactLength: command 0xFF at payload offset 4 in a payload of exactly 6 bytes;
 *   - kMode:        command 0xFF at offset 4 and mode 0x00 at offset 5, any longer payload
 *                   included. A payload shorter than 6 bytes holds no mode byte and is no
 *                   request under either test. */
#ifndef KVR_NET_ACTIVATION_H
#define KVR_NET_ACTIVATION_H

#include <stdint.h>

/* The bootloader's XCP port. */
#define NET_ACTIVATION_PORT (1000U)
#define NET_ACTIVATION_PERIODIC_MS (500U)
#define NET_ACTIVATION_ARP_MS (10000U)

enum class tNetConnectTest : uint8_t { kExactLength, kMode };

/* True when the TCP payload of `len` bytes is an activation request under `test`. */
bool NetActivationIsRequest(const uint8_t *payload, uint32_t len, tNetConnectTest test);

/* Device set-up, stack with address 0.0.0.0 listening on the XCP port, DHCP request. */
void NetActivationInit(uint32_t now_ms);
/* One pass: at most one received frame, then the periodic and ARP timers when due. */
void NetActivationTask(uint32_t now_ms);
/* In the stack's TCP call-back: true when this call brings new data on an already
 * established connection that passes `test`. */
bool NetActivationRequested(tNetConnectTest test);

#endif /* KVR_NET_ACTIVATION_H */
