/* A configuration that switches on every core feature, used to compile the core for each
 * Cortex-M variant with the firmware flags. */
#ifndef KVR_CONF_H
#define KVR_CONF_H
#define BOOT_CPU_XTAL_SPEED_KHZ          (8000)
#define BOOT_CPU_SYSTEM_SPEED_KHZ        (72000)
#define BOOT_CPU_BYTE_ORDER_MOTOROLA     (0)
#define BOOT_CPU_USER_PROGRAM_START_HOOK (1)
#define BOOT_COM_CAN_ENABLE              (1)
#define BOOT_COM_CAN_BAUDRATE            (500000)
#define BOOT_COM_CAN_TX_MSG_ID           (0x7E1)
#define BOOT_COM_CAN_TX_MAX_DATA         (8)
#define BOOT_COM_CAN_RX_MSG_ID           (0x667)
#define BOOT_COM_CAN_RX_MAX_DATA         (8)
#define BOOT_COM_CAN_CHANNEL_INDEX       (0)
#define BOOT_COM_RS232_ENABLE            (1)
#define BOOT_COM_RS232_BAUDRATE          (57600)
#define BOOT_COM_RS232_TX_MAX_DATA       (64)
#define BOOT_COM_RS232_RX_MAX_DATA       (64)
#define BOOT_COM_RS232_CHANNEL_INDEX     (0)
#define BOOT_FILE_SYS_ENABLE             (1)
#define BOOT_FILE_LOGGING_ENABLE         (1)
#define BOOT_FILE_STARTED_HOOK_ENABLE    (1)
#define BOOT_FILE_COMPLETED_HOOK_ENABLE  (1)
#define BOOT_FILE_ERROR_HOOK_ENABLE      (1)
#define BOOT_COP_HOOKS_ENABLE            (1)
#define BOOT_NVM_SIZE_KB                 (256)
#endif
