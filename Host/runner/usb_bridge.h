// The host side of the runner's --usb link: a USB host on the board's bus in its own thread.
// It enumerates the device whenever it is attached, sends what an XCP master writes to the
// pseudo-terminal as bulk OUT transfers on endpoint 1 (at most 64 bytes each) and writes the
// data of every bulk IN transfer on endpoint 1 back to it; a start-of-frame goes out every
// millisecond, as on a real bus.
#pragma once

#include <atomic>
#include <thread>

#include "runner.h"
#include "usb_bus.h"

namespace runner {

class UsbBridge {
 public:
  UsbBridge() = default;
  ~UsbBridge() { Stop(); }
  UsbBridge(const UsbBridge &) = delete;
  UsbBridge &operator=(const UsbBridge &) = delete;

  void Start(host::UsbBus &bus, PtyLink &link);
  void Stop();

 private:
  void Run(host::UsbBus &bus, PtyLink &link);

  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace runner
