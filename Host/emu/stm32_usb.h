// The STM32 USB controllers in the emulator: the family's register model of Host/stm32 (the
// full-speed device controller with its packet memory on F1/F3, the OTG full-speed core on
// F4/F7), the board's D+ pull-up as its pins drive it, and with --usb the host runner's USB
// bridge on the controller's bus. The bridge runs in lockstep with the CPU: it takes its turn
// between two slices of execution once the emulated time it waits for has come, so its bus
// reset, frames and patience are emulated time, paced or not.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board.h"
#include "device.h"
#include "kvr_types.h"
#include "reg_otg.h"
#include "reg_usb.h"

namespace emu {

enum class Stm32UsbKind { kNone, kFullSpeed, kOtg };

class Stm32Usb {
 public:
  // `attached` tells whether the board's D+ pull-up shows the device (FS controller; the OTG
  // core switches its own); `otg_endpoints` counts the core's IN and OUT endpoints each.
  Stm32Usb(Stm32UsbKind kind, kvr_int32u otg_endpoints, std::function<bool()> attached);
  ~Stm32Usb();
  Stm32Usb(const Stm32Usb &) = delete;
  Stm32Usb &operator=(const Stm32Usb &) = delete;

  // With --usb: opens the link and starts the host; false with a message.
  bool Connect(const Options &opt, std::function<std::uint64_t()> emulated_ns, std::string *error);
  void AddDevices(std::vector<host::DeviceMapping> *devices);
  // A system reset: the controller back to its reset state in place (the host sees the
  // device go).
  void Reset();
  // A reset pulse of the APB model at `base`: the FS controller's, when it sits there.
  void ResetAt(kvr_addr base);
  // Between slices: the host's turn, when the time it waits for has come.
  void Poll();

 private:
  class Lockstep;
  struct Host;
  void StartHost();

  std::function<bool()> attached_;
  std::unique_ptr<host::stm32::UsbFsRegs> fs_;
  std::unique_ptr<host::stm32::OtgFsRegs> otg_;
  host::UsbBus *bus_ = nullptr;  // the one of the two this family has
  std::unique_ptr<Host> host_;
};

}  // namespace emu
