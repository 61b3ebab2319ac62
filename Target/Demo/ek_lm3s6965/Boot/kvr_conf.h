/* Configuration of the EK-LM3S6965 bootloader: XCP over UART0 and TCP/IP, update from the
 * SD card, start veto on the select button. Read by the demo program too (transport settings). */
#ifndef KVR_CONF_H
#define KVR_CONF_H

/* ---- CPU: 8 MHz crystal, PLL to 50 MHz ---- */
#define BOOT_CPU_XTAL_SPEED_KHZ          (8000)
#define BOOT_CPU_SYSTEM_SPEED_KHZ        (50000)
#define BOOT_CPU_BYTE_ORDER_MOTOROLA     (0)
#define BOOT_CPU_USER_PROGRAM_START_HOOK (1)

/* ---- backdoor window ---- */
#define BOOT_BACKDOOR_ENTRY_TIMEOUT_MS   (500)

/* ---- XCP over UART0 ---- */
#define BOOT_COM_RS232_ENABLE            (1)
#define BOOT_COM_RS232_BAUDRATE          (57600)
#define BOOT_COM_RS232_TX_MAX_DATA       (64)
#define BOOT_COM_RS232_RX_MAX_DATA       (64)
#define BOOT_COM_RS232_CHANNEL_INDEX     (0)

/* ---- XCP over TCP/IP, started on demand: on the demo program's request or when no user
 * program can be started; responses go out at once from the stack's call-back ---- */
#define BOOT_COM_NET_ENABLE              (1)
#define BOOT_COM_NET_TX_MAX_DATA         (64)
#define BOOT_COM_NET_RX_MAX_DATA         (64)
#define BOOT_COM_DEFERRED_INIT_ENABLE    (1)
#define BOOT_COM_NET_DIRECT_SEND_ENABLE  (1)

/* ---- flash: 256 KB, user program from 0x8000, signature word at offset 0xF0 ---- */
#define BOOT_NVM_SIZE_KB                 (256)
#define BOOT_FLASH_CUSTOM_LAYOUT_ENABLE  (0)
#define BOOT_FLASH_VECTOR_TABLE_CS_OFFSET (0xF0)

/* ---- firmware update from the SD card, with the update log ---- */
#define BOOT_FILE_SYS_ENABLE             (1)
#define BOOT_FILE_LOGGING_ENABLE         (1)
#define BOOT_FILE_STARTED_HOOK_ENABLE    (1)
#define BOOT_FILE_COMPLETED_HOOK_ENABLE  (1)
#define BOOT_FILE_ERROR_HOOK_ENABLE      (1)
#define BOOT_FILE_OLDER_REVISION         (1)

/* ---- no watchdog, no LED ---- */
#define BOOT_COP_HOOKS_ENABLE            (0)

#define BOOT_XCP_SEED_KEY_ENABLE         (0)
#define BOOT_BACKDOOR_HOOKS_ENABLE       (0)
#define BOOT_NVM_HOOKS_ENABLE            (0)
#define BOOT_NVM_CHECKSUM_HOOKS_ENABLE   (0)

#endif /* KVR_CONF_H */
