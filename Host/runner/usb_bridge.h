// The host side of the runner's --usb link: a USB host on the board's bus in its own thread.
// It enumerates the device whenever it is attached, sends what an XCP master writes to the
// pseudo-terminal as bulk OUT transfers on endpoint 1 (at most 64 bytes each) and writes the
// data of every bulk IN transfer on endpoint 1 back to it; a start-of-frame goes out every
// millisecond, as on a real bus. Its time is the host's clock unless the board gives another
// (the image emulator's emulated time).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include "runner.h"
#include "usb_bus.h"
#include "usb_host.h"

namespace runner {

// The bridge's time: `sleep` lets the device work for that many microseconds, `now_us` is
// the time the frames follow.
struct UsbBridgeClock {
  std::function<void(int us)> sleep;
  std::function<std::uint64_t()> now_us;
  static UsbBridgeClock Host();
};

class UsbBridge {
 public:
  UsbBridge() = default;
  ~UsbBridge() { Stop(); }
  UsbBridge(const UsbBridge &) = delete;
  UsbBridge &operator=(const UsbBridge &) = delete;

  // `enumerated` sees every enumeration that succeeded, in the bridge's thread.
  void Start(host::UsbBus &bus, PtyLink &link, UsbBridgeClock clock = UsbBridgeClock::Host(),
             std::function<void(const host::UsbEnumeration &)> enumerated = {});
  // Ends the thread; a clock whose sleep waits on something else must be released first.
  void Stop();

 private:
  void Run(host::UsbBus &bus, PtyLink &link);

  std::atomic<bool> stop_{false};
  std::thread thread_;
  UsbBridgeClock clock_;
  std::function<void(const host::UsbEnumeration &)> enumerated_;
};

}  // namespace runner
