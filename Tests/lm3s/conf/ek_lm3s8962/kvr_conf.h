/* The EK-LM3S8962 configuration as far as the LM3S port serves it: the older core, UART0,
 * the board's own layout table, no start hook. */
#ifndef KVR_CONF_H
#define KVR_CONF_H
#define BOOT_CORE_VERSION_1_4_0          (1)
#define BOOT_CPU_XTAL_SPEED_KHZ          (8000)
#define BOOT_CPU_SYSTEM_SPEED_KHZ        (50000)
#define BOOT_CPU_BYTE_ORDER_MOTOROLA     (0)
#define BOOT_BACKDOOR_ENTRY_TIMEOUT_MS   (500)
#define BOOT_COM_RS232_ENABLE            (1)
#define BOOT_COM_RS232_BAUDRATE          (57600)
#define BOOT_COM_RS232_TX_MAX_DATA       (64)
#define BOOT_COM_RS232_RX_MAX_DATA       (64)
#define BOOT_COM_RS232_CHANNEL_INDEX     (0)
#define BOOT_NVM_SIZE_KB                 (256)
#define BOOT_FLASH_CUSTOM_LAYOUT_ENABLE  (1)
#define FLASH_VECTOR_TABLE_CS_OFFSET     (0xF0)
#define BOOT_COP_HOOKS_ENABLE            (0)
#endif
