/*
 * Sets up a 72 MHz little-endian core with 63-byte USB packets both ways and no watchdog hooks.
 */
#ifndef KVR_CONF_H
#define KVR_CONF_H
/* A USB board: the transport alone. */
#define BOOT_CPU_XTAL_SPEED_KHZ (8000)
#define BOOT_CPU_SYSTEM_SPEED_KHZ (72000)
#define BOOT_CPU_BYTE_ORDER_MOTOROLA (0)
#define BOOT_COP_HOOKS_ENABLE (0)
#define BOOT_COM_USB_ENABLE (1)
#define BOOT_COM_USB_TX_MAX_DATA (63)
#define BOOT_COM_USB_RX_MAX_DATA (63)
#endif
