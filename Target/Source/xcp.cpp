/* XCP slave: connect and status commands, memory upload through the memory transfer address
 * (MTA), the byte-sum checksum and the programming commands, which become calls of the
 * non-volatile memory layer. One request in, at most one response out. */
#include "boot.h"
#include "kvr_mem.h"

#if (BOOT_COM_ENABLE > 0)

/* The longest fixed-size responses (CONNECT, GET_ID, BUILD_CHECKSUM) take 8 bytes. */
ASSERT_CT(BOOT_COM_RX_MAX_DATA >= 8);
/* The communication mode byte of CONNECT announces Intel byte order. */
ASSERT_CT(BOOT_CPU_BYTE_ORDER_MOTOROLA == 0);

namespace {

struct tXcpInfo {
  kvr_int8u  connected;
  kvr_int8u  protection;
  kvr_int8u  s_n_k_resource;
  kvr_int8u  ctoData[BOOT_COM_RX_MAX_DATA];  /* the response being built */
  kvr_int8u  ctoPending;                     /* a response is being handed to com */
  kvr_int16s ctoLen;
  kvr_int32u mta;
};

/* Static: its address is handed to CpuMemCopy as the upload destination. */
tXcpInfo xcpInfo;

/* Length of the request being served; -1 where the transport does not report it (older
 * interface generation). */
kvr_int16s xcpRequestLen = -1;

/* A programming request must carry every data byte it announces, and a request that sets the
 * MTA or an erase size every byte of it: bytes past its end are whatever an earlier request
 * left in the buffer and must never choose or change what the flash holds. */
kvr_bool XcpRequestHolds(kvr_int16s needed)
{
  return ((xcpRequestLen < 0) || (xcpRequestLen >= needed)) ? KVR_TRUE : KVR_FALSE;
}

/* Reached by GET_ID and a following UPLOAD through the MTA. */
const kvr_char xcpStationId[] = XCP_STATION_ID_STRING;

/* Multi-byte fields of the packets: Intel order, no alignment. */
kvr_int32u XcpGet32(const kvr_int8u *p) { return LeGet32(p); }
void XcpPut32(kvr_int8u *p, kvr_int32u value) { LePut32(p, value); }

/* MAX_CTO of the active interface. The response buffer bounds it as well, so an upload can
 * never run past ctoData whatever com reports. */
kvr_int16s XcpMaxCto(void)
{
  kvr_int16u max_cto = ComGetActiveInterfaceMaxRxLen();
  if (max_cto > (kvr_int16u)BOOT_COM_RX_MAX_DATA) {
    max_cto = (kvr_int16u)BOOT_COM_RX_MAX_DATA;
  }
  return (kvr_int16s)max_cto;
}

void XcpTransmitPacket(kvr_int8u *data, kvr_int16s len)
{
  ComTransmitPacket(data, (kvr_int16u)len);
}

void XcpSetCtoError(kvr_int8u error)
{
  xcpInfo.ctoData[0] = XCP_PID_ERR;
  xcpInfo.ctoData[1] = error;
  xcpInfo.ctoLen = 2;
}

void XcpSetCtoOk(void)
{
  xcpInfo.ctoData[0] = XCP_PID_RES;
  xcpInfo.ctoLen = 1;
}

/* Refuses a request shorter than `needed` bytes with a syntax error. */
kvr_bool XcpRequestTooShort(kvr_int16s needed)
{
  if (XcpRequestHolds(needed) == KVR_TRUE) {
    return KVR_FALSE;
  }
  XcpSetCtoError(XCP_ERR_CMD_SYNTAX);
  return KVR_TRUE;
}

void XcpProtectResources(void) { xcpInfo.protection = 0; }

kvr_int8u XcpComputeChecksum(kvr_addr address, kvr_int32u length, kvr_int32u *checksum)
{
  kvr_int8u sum = 0;
  for (kvr_int32u i = 0; i < length; ++i) {
    sum = (kvr_int8u)(sum + MemRead8(address + i));
#if (BOOT_CORE_VERSION_1_4_0 == 0)
    CopService();
#endif
  }
  *checksum = sum;
  return XCP_CS_ADD11;
}


void XcpCmdConnect(const kvr_int8u *data)
{
#if (BOOT_FILE_SYS_ENABLE > 0)
  /* XCP and a firmware update from file exclude each other. */
  if (FileIsIdle() == KVR_FALSE) {
    XcpSetCtoError(XCP_ERR_CMD_BUSY);
    return;
  }
#endif
  XcpProtectResources();
  xcpInfo.connected = 1;
  const kvr_int16u max_cto = ComGetActiveInterfaceMaxRxLen();
  const kvr_int16u max_dto = ComGetActiveInterfaceMaxTxLen();
  xcpInfo.ctoData[0] = XCP_PID_RES;
  xcpInfo.ctoData[1] = XCP_RES_PGM;
  xcpInfo.ctoData[2] = 0x00;  /* Intel order, byte granularity, no slave block mode */
  xcpInfo.ctoData[3] = (kvr_int8u)max_cto;
  xcpInfo.ctoData[4] = (kvr_int8u)max_dto;
  xcpInfo.ctoData[5] = (kvr_int8u)(max_dto >> 8);
  xcpInfo.ctoData[6] = (kvr_int8u)(XCP_VERSION_PROTOCOL_LAYER >> 8);
  xcpInfo.ctoData[7] = (kvr_int8u)(XCP_VERSION_TRANSPORT_LAYER >> 8);
  xcpInfo.ctoLen = 8;
  /* A new session drops whatever an earlier one buffered but did not program. */
  NvmInit();
}

void XcpCmdDisconnect(const kvr_int8u *data)
{
  xcpInfo.connected = 0;
  XcpProtectResources();
  XcpSetCtoOk();
}

void XcpCmdGetStatus(const kvr_int8u *data)
{
  xcpInfo.ctoData[0] = XCP_PID_RES;
  xcpInfo.ctoData[1] = 0x00;  /* current session status */
  xcpInfo.ctoData[2] = xcpInfo.protection;
  xcpInfo.ctoData[3] = 0x00;  /* reserved */
  xcpInfo.ctoData[4] = 0x00;  /* session configuration identifier */
  xcpInfo.ctoData[5] = 0x00;
  xcpInfo.ctoLen = 6;
}

void XcpCmdSynch(const kvr_int8u *data) { XcpSetCtoError(XCP_ERR_CMD_SYNCH); }

void XcpCmdGetId(const kvr_int8u *data)
{
  xcpInfo.mta = MemAddrOf(xcpStationId);
  xcpInfo.ctoData[0] = XCP_PID_RES;
  xcpInfo.ctoData[1] = 0x00;  /* mode */
  xcpInfo.ctoData[2] = 0x00;  /* reserved */
  xcpInfo.ctoData[3] = 0x00;
  XcpPut32(&xcpInfo.ctoData[4], (kvr_int32u)(sizeof(xcpStationId) - 1U));
  xcpInfo.ctoLen = 8;
}

void XcpCmdSetMta(const kvr_int8u *data)
{
  if (XcpRequestTooShort(8) == KVR_TRUE) {
    return;
  }
  xcpInfo.mta = XcpGet32(&data[4]);
  XcpSetCtoOk();
}

/* A read from inside the flash that runs past its last byte reaches memory the chip does not
 * map, and the bus fault would stop the bootloader: refused as out of range. */
kvr_bool XcpReadRunsPastFlash(kvr_addr addr, kvr_int32u len)
{
  const kvr_addr last = NvmGetUserProgEndAddress();
  if ((len == 0U) || (addr > last)) {
    return KVR_FALSE;
  }
  if ((len - 1U) <= (last - addr)) {
    return KVR_FALSE;
  }
  XcpSetCtoError(XCP_ERR_OUT_OF_RANGE);
  return KVR_TRUE;
}

#if (BOOT_XCP_UPLOAD_ENABLE > 0)
/* Copies n bytes from the MTA into the response after the packet identifier. */
void XcpUploadFromMta(kvr_int8u n)
{
  if (XcpReadRunsPastFlash((kvr_addr)xcpInfo.mta, n) == KVR_TRUE) {
    return;
  }
  CpuMemCopy(MemAddrOf(&xcpInfo.ctoData[1]), (kvr_addr)xcpInfo.mta, n);
  xcpInfo.mta += n;
  xcpInfo.ctoData[0] = XCP_PID_RES;
  xcpInfo.ctoLen = (kvr_int16s)(n + 1);
}

void XcpCmdUpload(const kvr_int8u *data)
{
  if (XcpRequestTooShort(2) == KVR_TRUE) {
    return;
  }
  const kvr_int8u n = data[1];
  if ((kvr_int16s)n > (kvr_int16s)(XcpMaxCto() - 1)) {
    XcpSetCtoError(XCP_ERR_OUT_OF_RANGE);
    return;
  }
  XcpUploadFromMta(n);
}

void XcpCmdShortUpload(const kvr_int8u *data)
{
  if (XcpRequestTooShort(8) == KVR_TRUE) {
    return;
  }
  const kvr_int8u n = data[1];
  if ((kvr_int16s)n > (kvr_int16s)(XcpMaxCto() - 1)) {
    XcpSetCtoError(XCP_ERR_OUT_OF_RANGE);
    return;
  }
  const kvr_addr addr = XcpGet32(&data[4]);
  if (XcpReadRunsPastFlash(addr, n) == KVR_TRUE) {
    return;
  }
  xcpInfo.mta = addr;
  XcpUploadFromMta(n);
}
#endif

void XcpCmdBuildCheckSum(const kvr_int8u *data)
{
  /* The block size comes from bytes 4 to 7; a shorter request would take stale bytes. */
  if (XcpRequestTooShort(8) == KVR_TRUE) {
    return;
  }
  if (XcpReadRunsPastFlash((kvr_addr)xcpInfo.mta, XcpGet32(&data[4])) == KVR_TRUE) {
    return;
  }
  kvr_int32u checksum = 0;
  const kvr_int8u type = XcpComputeChecksum((kvr_addr)xcpInfo.mta, XcpGet32(&data[4]), &checksum);
  xcpInfo.ctoData[0] = XCP_PID_RES;
  xcpInfo.ctoData[1] = type;
  xcpInfo.ctoData[2] = 0x00;  /* reserved */
  xcpInfo.ctoData[3] = 0x00;
  XcpPut32(&xcpInfo.ctoData[4], checksum);
  xcpInfo.ctoLen = 8;
}

void XcpCmdProgramStart(const kvr_int8u *data)
{
  xcpInfo.ctoData[0] = XCP_PID_RES;
  xcpInfo.ctoData[1] = 0x00;  /* reserved */
  xcpInfo.ctoData[2] = 0x00;  /* communication mode for programming */
  xcpInfo.ctoData[3] = (kvr_int8u)ComGetActiveInterfaceMaxRxLen();  /* largest programming command */
  xcpInfo.ctoData[4] = 0x00;  /* largest block */
  xcpInfo.ctoData[5] = 0x00;  /* minimum separation time */
  xcpInfo.ctoData[6] = 0x00;  /* queue size */
  xcpInfo.ctoLen = 7;
}

void XcpCmdProgramClear(const kvr_int8u *data)
{
  if (XcpRequestTooShort(8) == KVR_TRUE) {
    return;
  }
  if (NvmErase((kvr_addr)xcpInfo.mta, XcpGet32(&data[4])) == KVR_FALSE) {
    XcpSetCtoError(XCP_ERR_GENERIC);
    return;
  }
  XcpSetCtoOk();
}

void XcpCmdProgram(const kvr_int8u *data)
{
  if (XcpRequestTooShort(2) == KVR_TRUE) {
    return;
  }
  const kvr_int8u n = data[1];
  if ((kvr_int16s)n > (kvr_int16s)(XcpMaxCto() - 2)) {
    XcpSetCtoError(XCP_ERR_OUT_OF_RANGE);
    return;
  }
  if (XcpRequestTooShort((kvr_int16s)(2 + n)) == KVR_TRUE) {
    return;
  }
  XcpSetCtoOk();
  if (n == 0U) {
    /* End of programming: signature checksum and the buffered blocks. */
    if (NvmDone() == KVR_FALSE) {
      XcpSetCtoError(XCP_ERR_GENERIC);
    }
    return;
  }
  if (NvmWrite((kvr_addr)xcpInfo.mta, n, const_cast<kvr_int8u *>(&data[2])) == KVR_FALSE) {
    XcpSetCtoError(XCP_ERR_GENERIC);
    return;
  }
  xcpInfo.mta += n;
}

void XcpCmdProgramMax(const kvr_int8u *data)
{
  /* No size check: the request fills the whole packet (MAX_CTO is at least 1). */
  const kvr_int16s n = (kvr_int16s)(XcpMaxCto() - 1);
  if (XcpRequestTooShort((kvr_int16s)(1 + n)) == KVR_TRUE) {
    return;
  }
  if (NvmWrite((kvr_addr)xcpInfo.mta, (kvr_int32u)n, const_cast<kvr_int8u *>(&data[1])) == KVR_FALSE) {
    XcpSetCtoError(XCP_ERR_GENERIC);
    return;
  }
  xcpInfo.mta += (kvr_int32u)n;
  XcpSetCtoOk();
}

void XcpCmdProgramReset(const kvr_int8u *data)
{
  /* Returns only when no valid program is present or the board's start hook refused. */
  CpuStartUserProgram();
  XcpSetCtoOk();
}

void XcpCmdProgramPrepare(const kvr_int8u *data) { XcpSetCtoError(XCP_ERR_GENERIC); }

void XcpDispatch(const kvr_int8u *data)
{
  switch (data[0]) {
    case XCP_CMD_DISCONNECT: XcpCmdDisconnect(data); break;
    case XCP_CMD_GET_STATUS: XcpCmdGetStatus(data); break;
    case XCP_CMD_SYNCH: XcpCmdSynch(data); break;
    case XCP_CMD_GET_ID: XcpCmdGetId(data); break;
    case XCP_CMD_SET_MTA: XcpCmdSetMta(data); break;
#if (BOOT_XCP_UPLOAD_ENABLE > 0)
    case XCP_CMD_UPLOAD: XcpCmdUpload(data); break;
    case XCP_CMD_SHORT_UPLOAD: XcpCmdShortUpload(data); break;
#endif
    case XCP_CMD_BUILD_CHECKSUM: XcpCmdBuildCheckSum(data); break;
    case XCP_CMD_PROGRAM_START: XcpCmdProgramStart(data); break;
    case XCP_CMD_PROGRAM_CLEAR: XcpCmdProgramClear(data); break;
    case XCP_CMD_PROGRAM: XcpCmdProgram(data); break;
    case XCP_CMD_PROGRAM_RESET: XcpCmdProgramReset(data); break;
    case XCP_CMD_PROGRAM_PREPARE: XcpCmdProgramPrepare(data); break;
    case XCP_CMD_PROGRAM_MAX: XcpCmdProgramMax(data); break;
    default: XcpSetCtoError(XCP_ERR_CMD_UNKNOWN); break;
  }
}

void XcpHandleRequest(const kvr_int8u *data)
{
  if (data[0] == XCP_CMD_CONNECT) {
    XcpCmdConnect(data);
  } else if (xcpInfo.connected != 1U) {
    /* Only CONNECT is answered while no host is connected. */
    return;
  } else {
    XcpDispatch(data);
  }
  /* A request that arrives while the previous response is still being handed over has
   * been executed, but is answered with busy. */
  if (xcpInfo.ctoPending == 1U) {
    XcpSetCtoError(XCP_ERR_CMD_BUSY);
  }
  if (xcpInfo.ctoLen > 0) {
    xcpInfo.ctoPending = 1;
    XcpTransmitPacket(xcpInfo.ctoData, xcpInfo.ctoLen);
  }
}

}  // namespace

void XcpInit(void)
{
  xcpInfo.connected = 0;
  xcpInfo.mta = 0;
  xcpInfo.ctoPending = 0;
  xcpInfo.ctoLen = 0;
  xcpInfo.s_n_k_resource = 0;
  xcpInfo.protection = 0;
}

kvr_bool XcpIsConnected(void) { return (xcpInfo.connected != 0U) ? KVR_TRUE : KVR_FALSE; }

#if (BOOT_CORE_VERSION_1_4_0 > 0)
void XcpPacketReceived(kvr_int8u *data) { XcpHandleRequest(data); }
#else
/* Commands take their parameters from the bytes their layout defines; the length only
 * guards against requests shorter than the bytes a command would take. */
void XcpPacketReceived(kvr_int8u *data, kvr_int8u len)
{
  /* No bytes, no command: byte 0 would be left over from an earlier request. */
  if (len == 0U) {
    return;
  }
  xcpRequestLen = (kvr_int16s)len;
  XcpHandleRequest(data);
  xcpRequestLen = -1;
}
#endif

void XcpPacketTransmitted(void) { xcpInfo.ctoPending = 0; }

#endif /* BOOT_COM_ENABLE > 0 */
