/* The Ethernet device a board gives the stack: bring-up, its MAC address, and one frame at
 * a time between the controller and uip_buf. Each board links one implementation. */
#ifndef KVR_NETDEV_H
#define KVR_NETDEV_H

/* Controller clocks, pins and basic set-up. */
void netdev_init(void);
/* MAC and PHY start, a bounded link wait, the MAC address into the controller and uip_ethaddr. */
void netdev_init_mac(void);
/* The 6-byte MAC address that netdev_init_mac configured. */
void netdev_get_mac(unsigned char *mac_addr);
/* A received frame copied to uip_buf, and its length; 0 when none is waiting. Never blocks. */
unsigned int netdev_read(void);
/* The uip_len bytes at uip_buf as one Ethernet frame. */
void netdev_send(void);

#endif /* KVR_NETDEV_H */
