/* Defaults for the settings a board's kvr_conf may leave out, and the configurations the
 * core cannot serve, which stop the build. Included by boot.h right after kvr_conf.h. */
#ifndef KVR_PLAUSIBILITY_H
#define KVR_PLAUSIBILITY_H

/* Interface generation: a board that carries the older core (1.4.0) sets this to 1. */
#ifndef BOOT_CORE_VERSION_1_4_0
#define BOOT_CORE_VERSION_1_4_0 (0)
#endif

#if (BOOT_CORE_VERSION_1_4_0 > 0)
#define BOOT_VERSION_CORE_MAIN  (1U)
#define BOOT_VERSION_CORE_MINOR (4U)
#define BOOT_VERSION_CORE_BUILD (0U)
#else
#define BOOT_VERSION_CORE_MAIN  (1U)
#define BOOT_VERSION_CORE_MINOR (9U)
#define BOOT_VERSION_CORE_PATCH (0U)
#endif

/* ---- settings every board must give ---- */
#ifndef BOOT_CPU_XTAL_SPEED_KHZ
#error "kvr_conf.h: BOOT_CPU_XTAL_SPEED_KHZ is missing"
#endif
#ifndef BOOT_CPU_SYSTEM_SPEED_KHZ
#error "kvr_conf.h: BOOT_CPU_SYSTEM_SPEED_KHZ is missing"
#endif
#ifndef BOOT_CPU_BYTE_ORDER_MOTOROLA
#error "kvr_conf.h: BOOT_CPU_BYTE_ORDER_MOTOROLA is missing"
#endif
#if (BOOT_CPU_BYTE_ORDER_MOTOROLA != 0) && (BOOT_CPU_BYTE_ORDER_MOTOROLA != 1)
#error "kvr_conf.h: BOOT_CPU_BYTE_ORDER_MOTOROLA must be 0 or 1"
#endif
#if (BOOT_CPU_BYTE_ORDER_MOTOROLA > 0)
#error "kvr_conf.h: only the Intel (little-endian) byte order is supported"
#endif
#if (BOOT_CPU_SYSTEM_SPEED_KHZ <= 0)
#error "kvr_conf.h: BOOT_CPU_SYSTEM_SPEED_KHZ must be greater than 0"
#endif

/* ---- defaults of both interface generations ---- */
#ifndef BOOT_COM_CAN_ENABLE
#define BOOT_COM_CAN_ENABLE (0)
#endif
#ifndef BOOT_COM_CAN_TX_MAX_DATA
#define BOOT_COM_CAN_TX_MAX_DATA (0)
#endif
#ifndef BOOT_COM_CAN_RX_MAX_DATA
#define BOOT_COM_CAN_RX_MAX_DATA (0)
#endif
#ifndef BOOT_COM_USB_ENABLE
#define BOOT_COM_USB_ENABLE (0)
#endif
#ifndef BOOT_COM_USB_TX_MAX_DATA
#define BOOT_COM_USB_TX_MAX_DATA (0)
#endif
#ifndef BOOT_COM_USB_RX_MAX_DATA
#define BOOT_COM_USB_RX_MAX_DATA (0)
#endif
#ifndef BOOT_COM_NET_ENABLE
#define BOOT_COM_NET_ENABLE (0)
#endif
#ifndef BOOT_COM_NET_TX_MAX_DATA
#define BOOT_COM_NET_TX_MAX_DATA (0)
#endif
#ifndef BOOT_COM_NET_RX_MAX_DATA
#define BOOT_COM_NET_RX_MAX_DATA (0)
#endif
/* The earlier TCP transport (EK-LM3S6965): a response is sent at once from the stack's
 * call-back; otherwise it is queued and sent at the connection's next poll. */
#ifndef BOOT_COM_NET_DIRECT_SEND_ENABLE
#define BOOT_COM_NET_DIRECT_SEND_ENABLE (0)
#endif
#ifndef BOOT_FILE_SYS_ENABLE
#define BOOT_FILE_SYS_ENABLE (0)
#endif
/* The older file update (DK-TM4C123G, EK-LM3S6965): a failure returns to idle after the
 * error hook and the file's close instead of before them. */
#ifndef BOOT_FILE_OLDER_REVISION
#define BOOT_FILE_OLDER_REVISION (0)
#endif

#if (BOOT_CORE_VERSION_1_4_0 == 0)
/* ---- defaults of the current generation only ---- */
#ifndef BOOT_COM_RS232_ENABLE
#define BOOT_COM_RS232_ENABLE (0)
#endif
#ifndef BOOT_COM_RS232_TX_MAX_DATA
#define BOOT_COM_RS232_TX_MAX_DATA (0)
#endif
#ifndef BOOT_COM_RS232_RX_MAX_DATA
#define BOOT_COM_RS232_RX_MAX_DATA (0)
#endif
#ifndef BOOT_COM_DEFERRED_INIT_ENABLE
#define BOOT_COM_DEFERRED_INIT_ENABLE (0)
#endif
#ifndef BOOT_BACKDOOR_ENTRY_TIMEOUT_MS
#define BOOT_BACKDOOR_ENTRY_TIMEOUT_MS (500)
#endif
#ifndef BOOT_XCP_UPLOAD_ENABLE
#define BOOT_XCP_UPLOAD_ENABLE (1)
#endif
#ifndef BOOT_FLASH_CRYPTO_HOOKS_ENABLE
#define BOOT_FLASH_CRYPTO_HOOKS_ENABLE (0)
#endif
#ifndef BOOT_XCP_PACKET_RECEIVED_HOOK
#define BOOT_XCP_PACKET_RECEIVED_HOOK (0)
#endif
#ifndef BOOT_XCP_SEED_MAX_LEN
#define BOOT_XCP_SEED_MAX_LEN (64)
#endif
#ifndef BOOT_XCP_KEY_MAX_LEN
#define BOOT_XCP_KEY_MAX_LEN (64)
#endif
#else
/* ---- the older generation: the board gives the rest itself ---- */
#ifndef BOOT_BACKDOOR_ENTRY_TIMEOUT_MS
#error "kvr_conf.h: BOOT_BACKDOOR_ENTRY_TIMEOUT_MS is missing"
#endif
#if defined(BOOT_COM_DEFERRED_INIT_ENABLE) && (BOOT_COM_DEFERRED_INIT_ENABLE > 0)
#error "kvr_conf.h: the older core has no deferred transport initialisation"
#endif
#ifndef BOOT_COM_DEFERRED_INIT_ENABLE
#define BOOT_COM_DEFERRED_INIT_ENABLE (0)
#endif
/* The older core always serves UPLOAD and SHORT_UPLOAD. */
#if defined(BOOT_XCP_UPLOAD_ENABLE) && (BOOT_XCP_UPLOAD_ENABLE == 0)
#error "kvr_conf.h: the older core cannot switch off UPLOAD"
#endif
#ifndef BOOT_XCP_UPLOAD_ENABLE
#define BOOT_XCP_UPLOAD_ENABLE (1)
#endif
#ifndef BOOT_COM_RS232_ENABLE
#define BOOT_COM_RS232_ENABLE (0)
#endif
#endif

#if (BOOT_COM_CAN_ENABLE > 0) || (BOOT_COM_RS232_ENABLE > 0) || (BOOT_COM_USB_ENABLE > 0) || \
    (BOOT_COM_NET_ENABLE > 0)
#define BOOT_COM_ENABLE (1)
#else
#define BOOT_COM_ENABLE (0)
#endif

/* ---- configurations the core cannot serve ---- */
#if (BOOT_COM_ENABLE == 0) && (BOOT_FILE_SYS_ENABLE == 0)
#error "kvr_conf.h: enable at least one transport or the file system, or nothing can update the user program"
#endif

#if (BOOT_COM_CAN_ENABLE > 0)
#ifndef BOOT_COM_CAN_BAUDRATE
#error "kvr_conf.h: BOOT_COM_CAN_BAUDRATE is missing"
#endif
#ifndef BOOT_COM_CAN_TX_MSG_ID
#error "kvr_conf.h: BOOT_COM_CAN_TX_MSG_ID is missing"
#endif
#ifndef BOOT_COM_CAN_RX_MSG_ID
#error "kvr_conf.h: BOOT_COM_CAN_RX_MSG_ID is missing"
#endif
#ifndef BOOT_COM_CAN_CHANNEL_INDEX
#error "kvr_conf.h: BOOT_COM_CAN_CHANNEL_INDEX is missing"
#endif
#if (BOOT_COM_CAN_BAUDRATE <= 0)
#error "kvr_conf.h: BOOT_COM_CAN_BAUDRATE must be greater than 0"
#endif
#if (BOOT_COM_CAN_TX_MAX_DATA <= 0) || (BOOT_COM_CAN_TX_MAX_DATA > 8)
#error "kvr_conf.h: BOOT_COM_CAN_TX_MAX_DATA must be 1 to 8"
#endif
#if (BOOT_COM_CAN_RX_MAX_DATA <= 0) || (BOOT_COM_CAN_RX_MAX_DATA > 8)
#error "kvr_conf.h: BOOT_COM_CAN_RX_MAX_DATA must be 1 to 8"
#endif
#endif

#if (BOOT_COM_RS232_ENABLE > 0)
#ifndef BOOT_COM_RS232_BAUDRATE
#error "kvr_conf.h: BOOT_COM_RS232_BAUDRATE is missing"
#endif
#ifndef BOOT_COM_RS232_CHANNEL_INDEX
#error "kvr_conf.h: BOOT_COM_RS232_CHANNEL_INDEX is missing"
#endif
#ifndef BOOT_COM_RS232_TX_MAX_DATA
#error "kvr_conf.h: BOOT_COM_RS232_TX_MAX_DATA is missing"
#endif
#ifndef BOOT_COM_RS232_RX_MAX_DATA
#error "kvr_conf.h: BOOT_COM_RS232_RX_MAX_DATA is missing"
#endif
#if (BOOT_COM_RS232_BAUDRATE <= 0)
#error "kvr_conf.h: BOOT_COM_RS232_BAUDRATE must be greater than 0"
#endif
/* The length byte of a serial packet counts at most 255 bytes. */
#if (BOOT_COM_RS232_TX_MAX_DATA <= 0) || (BOOT_COM_RS232_TX_MAX_DATA > 255)
#error "kvr_conf.h: BOOT_COM_RS232_TX_MAX_DATA must be 1 to 255"
#endif
#if (BOOT_COM_RS232_RX_MAX_DATA <= 0) || (BOOT_COM_RS232_RX_MAX_DATA > 255)
#error "kvr_conf.h: BOOT_COM_RS232_RX_MAX_DATA must be 1 to 255"
#endif
#endif

#if (BOOT_COM_USB_ENABLE > 0)
/* One full-speed bulk packet of 64 bytes carries at most 63 bytes of XCP. */
#if (BOOT_COM_USB_TX_MAX_DATA <= 0) || (BOOT_COM_USB_TX_MAX_DATA > 63)
#error "kvr_conf.h: BOOT_COM_USB_TX_MAX_DATA must be 1 to 63"
#endif
#if (BOOT_COM_USB_RX_MAX_DATA <= 0) || (BOOT_COM_USB_RX_MAX_DATA > 63)
#error "kvr_conf.h: BOOT_COM_USB_RX_MAX_DATA must be 1 to 63"
#endif
#endif

#if (BOOT_COM_NET_ENABLE > 0)
#if (BOOT_CORE_VERSION_1_4_0 > 0)
#error "kvr_conf.h: the older core has no network transport"
#endif
#if (BOOT_COM_NET_TX_MAX_DATA <= 0) || (BOOT_COM_NET_TX_MAX_DATA > 255)
#error "kvr_conf.h: BOOT_COM_NET_TX_MAX_DATA must be 1 to 255"
#endif
#if (BOOT_COM_NET_RX_MAX_DATA <= 0) || (BOOT_COM_NET_RX_MAX_DATA > 255)
#error "kvr_conf.h: BOOT_COM_NET_RX_MAX_DATA must be 1 to 255"
#endif
#endif

#if (BOOT_COM_DEFERRED_INIT_ENABLE > 0) && (BOOT_COM_NET_ENABLE == 0)
#error "kvr_conf.h: deferred initialisation needs the network transport"
#endif

#if (BOOT_BACKDOOR_ENTRY_TIMEOUT_MS < 0)
#error "kvr_conf.h: BOOT_BACKDOOR_ENTRY_TIMEOUT_MS must not be negative"
#endif

#ifndef BOOT_COP_HOOKS_ENABLE
#error "kvr_conf.h: BOOT_COP_HOOKS_ENABLE is missing"
#endif

/* The access protection and the extra hooks are not part of this bootloader. */
#if defined(BOOT_XCP_SEED_KEY_ENABLE) && (BOOT_XCP_SEED_KEY_ENABLE > 0)
#error "kvr_conf.h: BOOT_XCP_SEED_KEY_ENABLE is not supported"
#endif
#if defined(BOOT_FLASH_CRYPTO_HOOKS_ENABLE) && (BOOT_FLASH_CRYPTO_HOOKS_ENABLE > 0)
#error "kvr_conf.h: BOOT_FLASH_CRYPTO_HOOKS_ENABLE is not supported"
#endif
#if defined(BOOT_XCP_PACKET_RECEIVED_HOOK) && (BOOT_XCP_PACKET_RECEIVED_HOOK > 0)
#error "kvr_conf.h: BOOT_XCP_PACKET_RECEIVED_HOOK is not supported"
#endif
#if defined(BOOT_BACKDOOR_HOOKS_ENABLE) && (BOOT_BACKDOOR_HOOKS_ENABLE > 0)
#error "kvr_conf.h: BOOT_BACKDOOR_HOOKS_ENABLE is not supported"
#endif
#if defined(BOOT_NVM_HOOKS_ENABLE) && (BOOT_NVM_HOOKS_ENABLE > 0)
#error "kvr_conf.h: BOOT_NVM_HOOKS_ENABLE is not supported"
#endif
#if defined(BOOT_NVM_CHECKSUM_HOOKS_ENABLE) && (BOOT_NVM_CHECKSUM_HOOKS_ENABLE > 0)
#error "kvr_conf.h: BOOT_NVM_CHECKSUM_HOOKS_ENABLE is not supported"
#endif

#endif /* KVR_PLAUSIBILITY_H */
