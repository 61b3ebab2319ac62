/* Ethernet device of the EK-LM3S6965: the controller's own FIFOs hold the frames, the
 * integrated PHY's link is awaited for at most 5 s, and the MAC address comes from the
 * flash user registers when both are programmed. */
#include "boot.h"
#include "netdev.h"
#include "ti_ethernet.h"
#include "ti_flash.h"
#include "ti_gpio.h"
#include "ti_hw.h"
#include "ti_sysctl.h"
#include "uip.h"
#include "uip_arp.h"

namespace {

constexpr kvr_int32u NETDEV_LINK_TIMEOUT_MS = 5000U;
constexpr kvr_int32u NETDEV_USER_REG_ERASED = 0xFFFFFFFFU;
/* Full-duplex transmit with the controller adding the FCS and the padding. */
constexpr kvr_int32u NETDEV_ETH_CONFIG = ETH_CFG_TX_DPLXEN | ETH_CFG_TX_CRCEN | ETH_CFG_TX_PADEN;
ASSERT_CT(NETDEV_ETH_CONFIG == 0x16U);

constexpr kvr_int8u NETDEV_DEFAULT_MACADDR0 = 0x08U;
constexpr kvr_int8u NETDEV_DEFAULT_MACADDR1 = 0x00U;
constexpr kvr_int8u NETDEV_DEFAULT_MACADDR2 = 0x27U;
constexpr kvr_int8u NETDEV_DEFAULT_MACADDR3 = 0x69U;
constexpr kvr_int8u NETDEV_DEFAULT_MACADDR4 = 0x5BU;
constexpr kvr_int8u NETDEV_DEFAULT_MACADDR5 = 0x45U;

struct uip_eth_addr macAddress;

} /* namespace */

void netdev_init(void)
{
  SysCtlPeripheralEnable(SYSCTL_PERIPH_ETH);
  SysCtlPeripheralReset(SYSCTL_PERIPH_ETH);
}

void netdev_init_mac(void)
{
  /* PF3/PF2: the PHY's link and activity LEDs. */
  SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOF);
  GPIOPinTypeEthernetLED(ti::GPIO_PORTF_BASE, GPIO_PIN_2 | GPIO_PIN_3);
  /* Polled: no interrupt source enabled, none pending. */
  EthernetIntDisable(ti::ETH_BASE, ti::MAC_INT_ALL);
  EthernetIntClear(ti::ETH_BASE, EthernetIntStatus(ti::ETH_BASE, false));
  EthernetInitExpClk(ti::ETH_BASE, SysCtlClockGet());
  EthernetConfigSet(ti::ETH_BASE, NETDEV_ETH_CONFIG);
  EthernetEnable(ti::ETH_BASE);

  /* Without a cable the network starts all the same after the wait. */
  const kvr_int32u start = TimerGet();
  while (((EthernetPHYRead(ti::ETH_BASE, (kvr_int8u)ti::PHY_MR1) & ti::PHY_MR1_LINK) == 0U) &&
         ((TimerGet() - start) < NETDEV_LINK_TIMEOUT_MS))
  {
    CopService();
  }

  kvr_int32u user0 = 0U;
  kvr_int32u user1 = 0U;
  (void)FlashUserGet(&user0, &user1);
  if ((user0 != NETDEV_USER_REG_ERASED) && (user1 != NETDEV_USER_REG_ERASED))
  {
    macAddress.addr[0] = (kvr_int8u)(user0 & 0xFFU);
    macAddress.addr[1] = (kvr_int8u)((user0 >> 8) & 0xFFU);
    macAddress.addr[2] = (kvr_int8u)((user0 >> 16) & 0xFFU);
    macAddress.addr[3] = (kvr_int8u)(user1 & 0xFFU);
    macAddress.addr[4] = (kvr_int8u)((user1 >> 8) & 0xFFU);
    macAddress.addr[5] = (kvr_int8u)((user1 >> 16) & 0xFFU);
  }
  else
  {
    macAddress.addr[0] = NETDEV_DEFAULT_MACADDR0;
    macAddress.addr[1] = NETDEV_DEFAULT_MACADDR1;
    macAddress.addr[2] = NETDEV_DEFAULT_MACADDR2;
    macAddress.addr[3] = NETDEV_DEFAULT_MACADDR3;
    macAddress.addr[4] = NETDEV_DEFAULT_MACADDR4;
    macAddress.addr[5] = NETDEV_DEFAULT_MACADDR5;
  }
  EthernetMACAddrSet(ti::ETH_BASE, macAddress.addr);
  uip_ethaddr = macAddress;
}

void netdev_get_mac(unsigned char *mac_addr)
{
  for (int i = 0; i < 6; ++i)
  {
    mac_addr[i] = macAddress.addr[i];
  }
}

unsigned int netdev_read(void)
{
  const kvr_int32u status = EthernetIntStatus(ti::ETH_BASE, false);
  EthernetIntClear(ti::ETH_BASE, status);
  /* The receive flag is set when a frame arrives and cleared above, also while more frames
   * wait: the FIFO's frame count decides, so that a frame that came with another is not
   * left waiting for a third. */
  if (((status & ETH_INT_RX) == 0U) && (EthernetPacketAvail(ti::ETH_BASE) == false))
  {
    return 0U;
  }
  /* A frame longer than the buffer comes back negative and is discarded, never copied. */
  const kvr_int32s len = EthernetPacketGetNonBlocking(ti::ETH_BASE, uip_buf, (kvr_int32s)sizeof(uip_buf));
  return (len > 0) ? (unsigned int)len : 0U;
}

void netdev_send(void)
{
  (void)EthernetPacketPut(ti::ETH_BASE, uip_buf, (kvr_int32s)uip_len);
}
