/* The configuration the engine tests build with: the engine needs no transport, the core a transport. */
#ifndef KVR_CONF_H
#define KVR_CONF_H
#define BOOT_CPU_XTAL_SPEED_KHZ (12000)
#define BOOT_CPU_SYSTEM_SPEED_KHZ (48000)
#define BOOT_CPU_BYTE_ORDER_MOTOROLA (0)
#define BOOT_COP_HOOKS_ENABLE (0)
#define BOOT_COM_RS232_ENABLE (1)
#define BOOT_COM_RS232_BAUDRATE (57600)
#define BOOT_COM_RS232_TX_MAX_DATA (64)
#define BOOT_COM_RS232_RX_MAX_DATA (64)
#define BOOT_COM_RS232_CHANNEL_INDEX (0)
#endif
