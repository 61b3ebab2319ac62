/* Configuration of the STM32F0-Discovery bootloader (STM32F051): XCP over USART2,
 * start veto on the push-button, LED blinking. Read by the demo program too (transport settings). */
#ifndef KVR_CONF_H
#define KVR_CONF_H

/* ---- CPU: 8 MHz external clock, PLL to 48 MHz ---- */
#define BOOT_CPU_XTAL_SPEED_KHZ          (8000)
#define BOOT_CPU_SYSTEM_SPEED_KHZ        (48000)
#define BOOT_CPU_BYTE_ORDER_MOTOROLA     (0)
#define BOOT_CPU_USER_PROGRAM_START_HOOK (1)

/* ---- backdoor window ---- */
#define BOOT_BACKDOOR_ENTRY_TIMEOUT_MS   (500)

/* ---- XCP over USART2 ---- */
#define BOOT_COM_RS232_ENABLE            (1)
#define BOOT_COM_RS232_BAUDRATE          (57600)
#define BOOT_COM_RS232_TX_MAX_DATA       (64)
#define BOOT_COM_RS232_RX_MAX_DATA       (64)
#define BOOT_COM_RS232_CHANNEL_INDEX     (1)

/* ---- flash: 64 KB, the board's own layout (flash_layout.h) ---- */
#define BOOT_NVM_SIZE_KB                 (64)
#define BOOT_FLASH_CUSTOM_LAYOUT_ENABLE  (1)

/* ---- the watchdog hooks blink the LED ---- */
#define BOOT_COP_HOOKS_ENABLE            (1)

#define BOOT_XCP_SEED_KEY_ENABLE         (0)
#define BOOT_BACKDOOR_HOOKS_ENABLE       (0)
#define BOOT_NVM_HOOKS_ENABLE            (0)
#define BOOT_NVM_CHECKSUM_HOOKS_ENABLE   (0)

#endif /* KVR_CONF_H */
