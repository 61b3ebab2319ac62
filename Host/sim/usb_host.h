// A USB host of our own for the tests and the board runner: bus reset, control transfers
// with their three stages, enumeration, and single bulk packets, over any UsbBus. Between
// transactions that the device answers with NAK it sends a start-of-frame and lets the
// device work (the `poll` given to it), up to `patience` times.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "usb_bus.h"

namespace host {

using UsbBytes = std::vector<std::uint8_t>;

struct UsbRequest {
  std::uint8_t bmRequestType;
  std::uint8_t bRequest;
  std::uint16_t wValue;
  std::uint16_t wIndex;
  std::uint16_t wLength;
  UsbSetup Bytes() const;
};

struct UsbControlResult {
  UsbHandshake status = UsbHandshake::kTimeout;  // kAck when all stages completed
  UsbBytes data;                                 // the data stage of a device-to-host request
};

struct UsbEnumeration {
  bool ok = false;
  std::string error;
  UsbBytes device;
  UsbBytes configuration;
  std::map<int, UsbBytes> strings;  // by index, 0 the language list
};

// The descriptors an enumeration read, a line each: "device", "configuration" or
// "string <index>", then the bytes in hexadecimal.
std::string UsbEnumerationText(const UsbEnumeration &e);

class UsbHost {
 public:
  UsbHost(UsbBus &bus, std::function<void()> poll, int patience = 500);

  // A bus reset followed by a few frames; the device is at address 0 afterwards.
  void Reset();
  // One control transfer on endpoint 0 of the current address.
  UsbControlResult Control(const UsbRequest &req, const UsbBytes &out = {});
  // What an operating system does: reset, device descriptor, SET_ADDRESS, the configuration,
  // strings 0 to 3, SET_CONFIGURATION 1.
  UsbEnumeration Enumerate(std::uint8_t address);
  // One bulk OUT packet, resent while the device answers NAK.
  UsbHandshake BulkOut(std::uint8_t ep, const UsbBytes &packet);
  // One bulk IN packet, asked for again while the device answers NAK.
  UsbHandshake BulkIn(std::uint8_t ep, UsbBytes *packet);
  // One frame: start-of-frame, then the device works.
  void Frame();

  std::uint8_t address() const { return address_; }
  void set_address(std::uint8_t a) { address_ = a; }
  std::uint8_t max_packet0() const { return max_packet0_; }

 private:
  UsbHandshake Retry(const std::function<UsbHandshake()> &transaction);

  UsbBus &bus_;
  std::function<void()> poll_;
  int patience_;
  std::uint8_t address_ = 0U;
  std::uint8_t max_packet0_ = 64U;
};

}  // namespace host
