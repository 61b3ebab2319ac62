// The STM32 USB transport on a simulated chip: the controller's register model (the
// full-speed device controller or the OTG core, as the family has), the chip's unique ID,
// the board hooks it calls, and a host model on the controller's bus whose polls are the
// transport's receive polls. Built once per family (KVR_TEST_* from the build).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "boot.h"
#include "usb_host.h"

namespace usb_test {

using Bytes = std::vector<std::uint8_t>;

// What the board hooks and the backdoor saw.
struct Hooks {
  std::vector<bool> connect;
  int suspends = 0;
  int resumes = 0;
  kvr_int32u backdoor_extension = 0U;
};
Hooks &hooks();

class UsbChip {
 public:
  // Maps the controller and the unique ID words, then runs UsbInit.
  explicit UsbChip(kvr_int32u uid0 = 0x00112233U, kvr_int32u uid1 = 0x44556677U, kvr_int32u uid2 = 0x8899AABBU,
                   kvr_int32u backdoor_extension = 0U);
  ~UsbChip();

  host::UsbBus &bus() { return *bus_; }
  host::UsbHost &host() { return *host_; }
  // One receive poll of the transport; a completed request is kept in requests().
  void Poll();
  std::vector<Bytes> &requests() { return requests_; }
  // Enumerated and configured at address 5.
  void Enumerate();
  // The device shows itself on the bus (FS: board pull-up on; OTG: soft disconnect off).
  bool Attached() { return bus_->Attached(); }

 private:
  host::UsbBus *bus_ = nullptr;
  std::unique_ptr<host::UsbHost> host_;
  std::vector<Bytes> requests_;
  kvr_int32u uid_[3];
};

}  // namespace usb_test
