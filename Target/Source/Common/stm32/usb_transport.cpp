/* XCP over USB on the STM32 chips: each packet travels as a length byte followed by its
 * bytes on the bulk endpoints (OUT 0x01, IN 0x81). Two byte FIFOs sit between the core and
 * the endpoints. Everything is polled: the receive poll runs the PCD driver's event handler,
 * inside which the bulk class moves OUT packets into the OUT FIFO and, on start-of-frame and
 * on the end of an IN transfer, sends what waits in the IN FIFO. */
#include "boot.h"

#if (BOOT_COM_USB_ENABLE > 0)
#include "backdoor.h"
#include "kvr_mem.h"
#include "stm32_hal_pcd.h"
#include "stm32_usb_port.h"
#include "usb.h"
#include "usb_fifo.h"
#include "usbd_bulk.h"
#include "usbd_core.h"
#include "usbd_desc.h"

USBD_HandleTypeDef hUsbDeviceFS;

namespace {
constexpr kvr_int32u kMinBackdoorExtensionMs = 2000U;
constexpr kvr_int8u kBulkIn = 0x81U;
constexpr kvr_int8u kBulkOut = 0x01U;

tFifoPipe fifoPipeBulkIN;
tFifoPipe fifoPipeBulkOUT;
/* Bytes of the last OUT packet that found no room in the OUT FIFO: they wait in the class's
 * receive buffer, with the endpoint unarmed, until the FIFO has room for all of them. */
kvr_bool outHeld;
kvr_int16u outPending;

PCD_HandleTypeDef *Pcd(void) { return static_cast<PCD_HandleTypeDef *>(hUsbDeviceFS.pData); }
kvr_bool UsbReceiveByte(kvr_int8u *data) { return UsbFifoMgrRead(fifoPipeBulkOUT.handle, data); }
kvr_bool UsbTransmitByte(kvr_int8u data) { return UsbFifoMgrWrite(fifoPipeBulkIN.handle, data); }
void UsbDeliverOut(void);
} /* namespace */

void UsbInit(void)
{
  UsbFifoMgrInit();
  fifoPipeBulkIN.handle = UsbFifoMgrCreate(fifoPipeBulkIN.data, FIFO_PIPE_SIZE);
  fifoPipeBulkOUT.handle = UsbFifoMgrCreate(fifoPipeBulkOUT.data, FIFO_PIPE_SIZE);
  ASSERT_RT((fifoPipeBulkIN.handle != FIFO_ERR_INVALID_HANDLE) && (fifoPipeBulkOUT.handle != FIFO_ERR_INVALID_HANDLE));
  outHeld = KVR_FALSE;
  outPending = 0U;
  (void)USBD_Init(&hUsbDeviceFS, &FS_Desc, 0U);
  (void)USBD_RegisterClass(&hUsbDeviceFS, &USBD_Bulk);
  if (stm32UsbPort.driver_calls_connect_hook == KVR_TRUE) {
    UsbConnectHook(KVR_TRUE);
  }
  (void)USBD_Start(&hUsbDeviceFS);
  (void)HAL_PCD_DevConnect(Pcd());
  /* The host needs time to enumerate the device before the backdoor window may close. */
  if (BackDoorGetExtension() < kMinBackdoorExtensionMs) {
    BackDoorSetExtension(kMinBackdoorExtensionMs);
  }
}

void UsbFree(void)
{
  (void)HAL_PCD_DevDisconnect(Pcd());
  (void)USBD_DeInit(&hUsbDeviceFS);
  if (stm32UsbPort.driver_calls_connect_hook == KVR_TRUE) {
    UsbConnectHook(KVR_FALSE);
  }
}

void UsbTransmitPacket(kvr_int8u *data, kvr_int8u len)
{
  ASSERT_RT(len < 64U);
  /* A host that has not read the previous response leaves no room: rather than a torn
   * frame, the whole response is dropped and the host learns of it by its absence. */
  if ((kvr_int32u)(FIFO_PIPE_SIZE - UsbFifoMgrScan(fifoPipeBulkIN.handle)) < (kvr_int32u)len + 1U) {
    return;
  }
  (void)UsbTransmitByte(len);
  for (kvr_int8u i = 0U; i < len; i++) {
    CopService();
    (void)UsbTransmitByte(data[i]);
  }
}

#if (BOOT_CORE_VERSION_1_4_0 > 0)
kvr_bool UsbReceivePacket(kvr_int8u *data)
#else
kvr_bool UsbReceivePacket(kvr_int8u *data, kvr_int8u *len)
#endif
{
  static kvr_int8u xcpCtoReqPacket[64];
  static kvr_int8u xcpCtoRxLength;
  static kvr_bool xcpCtoRxInProgress = KVR_FALSE;

  HAL_PCD_IRQHandler(Pcd());
  UsbDeliverOut();
  if (xcpCtoRxInProgress == KVR_FALSE) {
    if ((UsbReceiveByte(&xcpCtoReqPacket[0]) == KVR_TRUE) && (xcpCtoReqPacket[0] > 0U) &&
        (xcpCtoReqPacket[0] < 64U)) {
      xcpCtoRxInProgress = KVR_TRUE;
      xcpCtoRxLength = 0U;
    }
    return KVR_FALSE;
  }
  if (UsbReceiveByte(&xcpCtoReqPacket[xcpCtoRxLength + 1U]) == KVR_FALSE) {
    return KVR_FALSE;
  }
  xcpCtoRxLength++;
  if (xcpCtoRxLength != xcpCtoReqPacket[0]) {
    return KVR_FALSE;
  }
  CpuMemCopy(MemAddrOf(data), MemAddrOf(&xcpCtoReqPacket[1]), xcpCtoRxLength);
  xcpCtoRxInProgress = KVR_FALSE;
#if (BOOT_CORE_VERSION_1_4_0 == 0)
  *len = xcpCtoRxLength;
#endif
  return KVR_TRUE;
}

void UsbTransmitPipeBulkIN(void)
{
  static uint8_t USB_Tx_Buffer[64];
  kvr_int8u n = UsbFifoMgrScan(fifoPipeBulkIN.handle);
  if (n == 0U) {
    return;
  }
  if (n > 64U) {
    n = 64U;
  }
  for (kvr_int8u i = 0U; i < n; i++) {
    ASSERT_RT(UsbFifoMgrRead(fifoPipeBulkIN.handle, &USB_Tx_Buffer[i]) == KVR_TRUE);
  }
  (void)USBD_LL_Transmit(&hUsbDeviceFS, kBulkIn, USB_Tx_Buffer, n);
}

void UsbReceivePipeBulkOUT(kvr_int8u epnum)
{
  outPending = (kvr_int16u)USBD_LL_GetRxDataSize(&hUsbDeviceFS, epnum);
  outHeld = KVR_TRUE;
  UsbDeliverOut();
}

namespace {
/* Moves the received OUT packet into the OUT FIFO once all of it fits, then arms the
 * endpoint for the next one; until then the host's next packet is answered with NAK. */
void UsbDeliverOut(void)
{
  if (outHeld == KVR_FALSE) {
    return;
  }
  if (outPending > 64U) {
    outPending = 64U;
  }
  if ((kvr_int16u)(FIFO_PIPE_SIZE - UsbFifoMgrScan(fifoPipeBulkOUT.handle)) < outPending) {
    return;
  }
  const kvr_int8u *p = USBD_Bulk_GetRxBufferPtr();
  for (kvr_int16u i = 0U; i < outPending; i++) {
    (void)UsbFifoMgrWrite(fifoPipeBulkOUT.handle, p[i]);
  }
  outHeld = KVR_FALSE;
  outPending = 0U;
  (void)USBD_LL_PrepareReceive(&hUsbDeviceFS, kBulkOut, USBD_Bulk_GetRxBufferPtr(), 64U);
}
} /* namespace */
#endif
