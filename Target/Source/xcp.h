/* XCP slave: the bootloader's protocol engine. */
#ifndef KVR_XCP_H
#define KVR_XCP_H

/* Packet identifiers of a response. */
#define XCP_PID_RES (0xFFU)  /* positive response */
#define XCP_PID_ERR (0xFEU)  /* error packet: 0xFE and the error code */

/* Command codes that the slave serves; every other code is an unknown command. */
#define XCP_CMD_CONNECT         (0xFFU)
#define XCP_CMD_DISCONNECT      (0xFEU)
#define XCP_CMD_GET_STATUS      (0xFDU)
#define XCP_CMD_SYNCH           (0xFCU)
#define XCP_CMD_GET_ID          (0xFAU)
#define XCP_CMD_SET_MTA         (0xF6U)
#define XCP_CMD_UPLOAD          (0xF5U)
#define XCP_CMD_SHORT_UPLOAD    (0xF4U)
#define XCP_CMD_BUILD_CHECKSUM  (0xF3U)
#define XCP_CMD_PROGRAM_START   (0xD2U)
#define XCP_CMD_PROGRAM_CLEAR   (0xD1U)
#define XCP_CMD_PROGRAM         (0xD0U)
#define XCP_CMD_PROGRAM_RESET   (0xCFU)
#define XCP_CMD_PROGRAM_PREPARE (0xCCU)
#define XCP_CMD_PROGRAM_MAX     (0xC9U)

/* Error codes. Only SYNCH, BUSY, UNKNOWN, OUT_OF_RANGE and GENERIC are ever sent. */
#define XCP_ERR_CMD_SYNCH      (0x00U)
#define XCP_ERR_CMD_BUSY       (0x10U)
#define XCP_ERR_CMD_UNKNOWN    (0x20U)
#define XCP_ERR_CMD_SYNTAX     (0x21U)
#define XCP_ERR_OUT_OF_RANGE   (0x22U)
#define XCP_ERR_ACCESS_LOCKED  (0x25U)
#define XCP_ERR_PAGE_NOT_VALID (0x26U)
#define XCP_ERR_SEQUENCE       (0x29U)
#define XCP_ERR_GENERIC        (0x31U)

#define XCP_RES_PGM                 (0x10U)    /* programming resource */
#define XCP_CS_ADD11                (0x01U)    /* checksum: bytes added into a byte */
#define XCP_VERSION_PROTOCOL_LAYER  (0x0100U)
#define XCP_VERSION_TRANSPORT_LAYER (0x0100U)
#define XCP_MOTOROLA_FORMAT         (0x00U)
#define XCP_STATION_ID_STRING       "Kavimor"

#if (BOOT_COM_ENABLE > 0)
void     XcpInit(void);
kvr_bool XcpIsConnected(void);
#if (BOOT_CORE_VERSION_1_4_0 > 0)
void     XcpPacketReceived(kvr_int8u *data);
#else
void     XcpPacketReceived(kvr_int8u *data, kvr_int8u len);
#endif
void     XcpPacketTransmitted(void);
#endif

#endif /* KVR_XCP_H */
