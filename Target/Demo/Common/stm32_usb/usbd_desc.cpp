/* Descriptors and strings of the STM32 USB boards. The serial number is made from the chip's
 * unique device identifier on every request for it, or is the board's fixed text. */
#include "boot.h"
#include "kvr_mem.h"
#include "usb_board.h"
#include "usbd_core.h"
#include "usbd_desc.h"

namespace {
constexpr uint8_t kSerialChars = 12U;

uint8_t USBD_FS_DeviceDesc[18] = {
  18U, USB_DESC_TYPE_DEVICE, LOBYTE(0x0110U), HIBYTE(0x0110U), 0x00U, 0x00U, 0x00U, USB_MAX_EP0_SIZE,
  LOBYTE(KVR_USB_VENDOR_ID), HIBYTE(KVR_USB_VENDOR_ID), LOBYTE(KVR_USB_PRODUCT_ID), HIBYTE(KVR_USB_PRODUCT_ID),
  LOBYTE(0x0100U), HIBYTE(0x0100U), USBD_IDX_MFC_STR, USBD_IDX_PRODUCT_STR, USBD_IDX_SERIAL_STR, 1U,
};
uint8_t USBD_LangIDDesc[4] = {4U, USB_DESC_TYPE_STRING, LOBYTE(0x0409U), HIBYTE(0x0409U)};
uint8_t USBD_StringSerial[2U + 2U * kSerialChars] = {2U + 2U * kSerialChars, USB_DESC_TYPE_STRING};
uint8_t USBD_StrDesc[USBD_MAX_STR_DESC_SIZ];

uint8_t *Text(const char *text, uint16_t *length)
{
  USBD_GetString(reinterpret_cast<const uint8_t *>(text), USBD_StrDesc, length);
  return USBD_StrDesc;
}

void IntToUnicode(uint32_t value, uint8_t *pbuf, uint8_t len);
void Get_SerialNum(void);
} /* namespace */

USBD_DescriptorsTypeDef FS_Desc = {
  USBD_FS_DeviceDescriptor,     USBD_FS_LangIDStrDescriptor, USBD_FS_ManufacturerStrDescriptor,
  USBD_FS_ProductStrDescriptor, USBD_FS_SerialStrDescriptor, USBD_FS_ConfigStrDescriptor,
  USBD_FS_InterfaceStrDescriptor,
};

uint8_t *USBD_FS_DeviceDescriptor(USBD_SpeedTypeDef speed, uint16_t *length)
{
  (void)speed;
  USBD_FS_DeviceDesc[2] = LOBYTE(usbBoard.bcd_usb);
  USBD_FS_DeviceDesc[3] = HIBYTE(usbBoard.bcd_usb);
  USBD_FS_DeviceDesc[12] = LOBYTE(usbBoard.bcd_device);
  USBD_FS_DeviceDesc[13] = HIBYTE(usbBoard.bcd_device);
  *length = sizeof(USBD_FS_DeviceDesc);
  return USBD_FS_DeviceDesc;
}

uint8_t *USBD_FS_LangIDStrDescriptor(USBD_SpeedTypeDef speed, uint16_t *length)
{
  (void)speed;
  *length = sizeof(USBD_LangIDDesc);
  return USBD_LangIDDesc;
}

uint8_t *USBD_FS_ManufacturerStrDescriptor(USBD_SpeedTypeDef speed, uint16_t *length)
{
  (void)speed;
  return Text("Kavimor User", length);
}

uint8_t *USBD_FS_ProductStrDescriptor(USBD_SpeedTypeDef speed, uint16_t *length)
{
  (void)speed;
  return Text("WinUSB Bulk Device", length);
}

uint8_t *USBD_FS_SerialStrDescriptor(USBD_SpeedTypeDef speed, uint16_t *length)
{
  (void)speed;
  if (usbBoard.unique_id == 0U) {
    return Text(usbBoard.fixed_serial, length);
  }
  Get_SerialNum();
  *length = sizeof(USBD_StringSerial);
  return USBD_StringSerial;
}

uint8_t *USBD_FS_ConfigStrDescriptor(USBD_SpeedTypeDef speed, uint16_t *length)
{
  (void)speed;
  return Text("Default", length);
}

uint8_t *USBD_FS_InterfaceStrDescriptor(USBD_SpeedTypeDef speed, uint16_t *length)
{
  (void)speed;
  return Text("WinUSB Bulk Interface", length);
}

namespace {
/* `len` hexadecimal digits of `value`, most significant first, as UTF-16LE characters. */
void IntToUnicode(uint32_t value, uint8_t *pbuf, uint8_t len)
{
  for (uint8_t i = 0U; i < len; i++) {
    const uint32_t digit = value >> 28;
    pbuf[2U * i] = (uint8_t)((digit < 10U) ? (0x30U + digit) : (0x41U + digit - 10U));
    pbuf[2U * i + 1U] = 0U;
    value <<= 4;
  }
}

/* Characters 1 to 8: the sum of words 0 and 2 of the unique identifier; 9 to 12: the upper
 * half of word 1. A sum of 0 leaves the serial number as it was. */
void Get_SerialNum(void)
{
  const uint32_t w0 = MemRead32(usbBoard.unique_id);
  const uint32_t w1 = MemRead32(usbBoard.unique_id + 4U);
  const uint32_t w2 = MemRead32(usbBoard.unique_id + 8U);
  const uint32_t s = w0 + w2;
  if (s != 0U) {
    IntToUnicode(s, &USBD_StringSerial[2], 8U);
    IntToUnicode(w1, &USBD_StringSerial[18], 4U);
  }
}
} /* namespace */
