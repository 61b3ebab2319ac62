/* TI Ethernet controller: set-up, PHY access through the MII management interface, and
 * whole frames through the controller's receive and transmit FIFOs (polled). */
#ifndef KVR_TI_ETHERNET_H
#define KVR_TI_ETHERNET_H

#include "kvr_lib_types.h"

/* EthernetConfigSet: transmit options (the TCTL bits) and receive options. */
constexpr kvr_int32u ETH_CFG_TX_DPLXEN   = 0x00000010U;
constexpr kvr_int32u ETH_CFG_TX_CRCEN    = 0x00000004U;
constexpr kvr_int32u ETH_CFG_TX_PADEN    = 0x00000002U;
constexpr kvr_int32u ETH_CFG_RX_BADCRCDIS = 0x00000800U;
constexpr kvr_int32u ETH_CFG_RX_PRMSEN   = 0x00000400U;
constexpr kvr_int32u ETH_CFG_RX_AMULEN   = 0x00000200U;

/* Interrupt sources (RIS/IM/IACK bits). */
constexpr kvr_int32u ETH_INT_PHY   = 0x040U;
constexpr kvr_int32u ETH_INT_MDIO  = 0x020U;
constexpr kvr_int32u ETH_INT_RXER  = 0x010U;
constexpr kvr_int32u ETH_INT_RXOF  = 0x008U;
constexpr kvr_int32u ETH_INT_TX    = 0x004U;
constexpr kvr_int32u ETH_INT_TXER  = 0x002U;
constexpr kvr_int32u ETH_INT_RX    = 0x001U;

void       EthernetInitExpClk(kvr_addr base, kvr_int32u sysclk_hz);
void       EthernetConfigSet(kvr_addr base, kvr_int32u config);
void       EthernetEnable(kvr_addr base);
void       EthernetMACAddrSet(kvr_addr base, const kvr_int8u *mac);
void       EthernetIntDisable(kvr_addr base, kvr_int32u flags);
/* The raw status, or only the enabled sources when `masked`. */
kvr_int32u EthernetIntStatus(kvr_addr base, bool masked);
void       EthernetIntClear(kvr_addr base, kvr_int32u flags);
kvr_int32u EthernetPHYRead(kvr_addr base, kvr_int8u reg);
void       EthernetPHYWrite(kvr_addr base, kvr_int8u reg, kvr_int32u data);
/* True while at least one received frame waits in the FIFO. */
bool       EthernetPacketAvail(kvr_addr base);
/* The next received frame (without its FCS) into `buf`: its length, 0 when none waits, or
 * minus its length when it does not fit `len` bytes (the frame is then discarded). */
kvr_int32s EthernetPacketGetNonBlocking(kvr_addr base, kvr_int8u *buf, kvr_int32s len);
/* Sends `len` bytes as one frame once the transmitter is free (waiting without a limit);
 * returns `len`, or minus `len` for a frame the controller cannot send. */
kvr_int32s EthernetPacketPut(kvr_addr base, const kvr_int8u *buf, kvr_int32s len);

#endif /* KVR_TI_ETHERNET_H */
