/* Configuration of the Olimex STM32-H103 bootloader (STM32F103): XCP over USB, start veto on
 * the push-button, LED blinking. Read by the demo program too (transport settings). */
#ifndef KVR_CONF_H
#define KVR_CONF_H

/* ---- CPU: 8 MHz crystal, PLL to 72 MHz (USB at PLL/1.5 = 48 MHz) ---- */
#define BOOT_CPU_XTAL_SPEED_KHZ          (8000)
#define BOOT_CPU_SYSTEM_SPEED_KHZ        (72000)
#define BOOT_CPU_BYTE_ORDER_MOTOROLA     (0)
#define BOOT_CPU_USER_PROGRAM_START_HOOK (1)

/* ---- backdoor window (USB adds 2000 ms for the enumeration) ---- */
#define BOOT_BACKDOOR_ENTRY_TIMEOUT_MS   (500)

/* ---- XCP over USB: full-speed device controller, bulk endpoints 0x01 and 0x81 ---- */
#define BOOT_COM_USB_ENABLE              (1)
#define BOOT_COM_USB_TX_MAX_DATA         (63)
#define BOOT_COM_USB_RX_MAX_DATA         (63)

/* ---- flash: 128 KB, the board's layout from 0x08004000; the signature behind the 59-word table of its program ---- */
#define BOOT_NVM_SIZE_KB                 (128)
#define BOOT_FLASH_CUSTOM_LAYOUT_ENABLE  (1)
#define BOOT_FLASH_VECTOR_TABLE_CS_OFFSET (0xEC)

/* ---- the watchdog hooks blink the LED ---- */
#define BOOT_COP_HOOKS_ENABLE            (1)

#define BOOT_XCP_SEED_KEY_ENABLE         (0)
#define BOOT_BACKDOOR_HOOKS_ENABLE       (0)
#define BOOT_NVM_HOOKS_ENABLE            (0)
#define BOOT_NVM_CHECKSUM_HOOKS_ENABLE   (0)

#endif /* KVR_CONF_H */
