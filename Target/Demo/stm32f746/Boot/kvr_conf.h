/* Configuration of the Nucleo-F746ZG bootloader (STM32F746): XCP over USART3, CAN1 and USB,
 * start veto on the user button, LED blinking. Read by the demo program too (transport settings). */
#ifndef KVR_CONF_H
#define KVR_CONF_H

/* ---- CPU: 8 MHz external clock, PLL to 216 MHz (48 MHz for USB) ---- */
#define BOOT_CPU_XTAL_SPEED_KHZ          (8000)
#define BOOT_CPU_SYSTEM_SPEED_KHZ        (216000)
#define BOOT_CPU_BYTE_ORDER_MOTOROLA     (0)
#define BOOT_CPU_USER_PROGRAM_START_HOOK (1)

/* ---- backdoor window ---- */
#define BOOT_BACKDOOR_ENTRY_TIMEOUT_MS   (500)

/* ---- XCP over USART3 ---- */
#define BOOT_COM_RS232_ENABLE            (1)
#define BOOT_COM_RS232_BAUDRATE          (57600)
#define BOOT_COM_RS232_TX_MAX_DATA       (64)
#define BOOT_COM_RS232_RX_MAX_DATA       (64)
#define BOOT_COM_RS232_CHANNEL_INDEX     (2)

/* ---- XCP over USB: OTG full-speed core, bulk endpoints 0x01 and 0x81 ---- */
#define BOOT_COM_USB_ENABLE              (1)
#define BOOT_COM_USB_TX_MAX_DATA         (63)
#define BOOT_COM_USB_RX_MAX_DATA         (63)

/* ---- XCP over CAN1 (PB8/PB9): 500 kbit/s, 11-bit identifiers ---- */
#define BOOT_COM_CAN_ENABLE              (1)
#define BOOT_COM_CAN_BAUDRATE            (500000)
#define BOOT_COM_CAN_TX_MSG_ID           (0x7E1)
#define BOOT_COM_CAN_TX_MAX_DATA         (8)
#define BOOT_COM_CAN_RX_MSG_ID           (0x667)
#define BOOT_COM_CAN_RX_MAX_DATA         (8)
#define BOOT_COM_CAN_CHANNEL_INDEX       (0)

/* ---- flash: 1024 KB, the port's layout ---- */
#define BOOT_NVM_SIZE_KB                 (1024)
#define BOOT_FLASH_CUSTOM_LAYOUT_ENABLE  (0)

/* ---- the watchdog hooks blink the LED ---- */
#define BOOT_COP_HOOKS_ENABLE            (1)

#define BOOT_XCP_SEED_KEY_ENABLE         (0)
#define BOOT_BACKDOOR_HOOKS_ENABLE       (0)
#define BOOT_NVM_HOOKS_ENABLE            (0)
#define BOOT_NVM_CHECKSUM_HOOKS_ENABLE   (0)

#endif /* KVR_CONF_H */
