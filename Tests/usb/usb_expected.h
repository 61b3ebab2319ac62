// What the USB boards' devices answer in enumeration: the descriptors and strings that the
// host USB tests and the emulator's tests of the real images check byte-exact.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "usb_host.h"

namespace usb_expected {

using Bytes = std::vector<std::uint8_t>;

// A string descriptor of ASCII text (UTF-16LE).
inline Bytes Text(const std::string &s)
{
  Bytes b{static_cast<std::uint8_t>(2U + 2U * s.size()), 0x03U};
  for (char c : s) {
    b.push_back(static_cast<std::uint8_t>(c));
    b.push_back(0U);
  }
  return b;
}

inline const Bytes kConfiguration = {
    0x09, 0x02, 0x20, 0x00, 0x01, 0x01, 0x00, 0xC0, 0x32,  // configuration
    0x09, 0x04, 0x00, 0x00, 0x02, 0xFF, 0x00, 0x00, 0x00,  // interface
    0x07, 0x05, 0x81, 0x02, 0x40, 0x00, 0xFF,              // bulk IN 1
    0x07, 0x05, 0x01, 0x02, 0x40, 0x00, 0xFF,              // bulk OUT 1
};

inline Bytes DeviceDescriptor(std::uint16_t bcd_usb, std::uint16_t bcd_device)
{
  auto lo = [](std::uint16_t v) { return static_cast<std::uint8_t>(v); };
  auto hi = [](std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); };
  return {0x12, 0x01, lo(bcd_usb), hi(bcd_usb), 0x00, 0x00, 0x00, 0x40, 0x09, 0x12,
          0x01, 0x00, lo(bcd_device), hi(bcd_device), 0x01, 0x02, 0x03, 0x01};
}

inline const Bytes kLanguages = {0x04, 0x03, 0x09, 0x04};  // US English
inline const char kManufacturer[] = "Kavimor User";
inline const char kProduct[] = "WinUSB Bulk Device";
// The serial number from the simulated chips' unique ID (words 0 + 2, then the upper half
// of word 1), and the P405's fixed text.
inline const char kSerialOfUniqueId[] = "88AACCEE4455";
inline const char kFixedSerial[] = "00000000050C";

// What an enumeration (host::UsbHost::Enumerate) reads from a board's device.
inline host::UsbEnumeration Enumeration(std::uint16_t bcd_usb, std::uint16_t bcd_device, const std::string &serial)
{
  host::UsbEnumeration e;
  e.ok = true;
  e.device = DeviceDescriptor(bcd_usb, bcd_device);
  e.configuration = kConfiguration;
  e.strings = {{0, kLanguages}, {1, Text(kManufacturer)}, {2, Text(kProduct)}, {3, Text(serial)}};
  return e;
}

}  // namespace usb_expected
