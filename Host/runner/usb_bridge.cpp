#include "usb_bridge.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "usb_host.h"

namespace runner {
namespace {
constexpr std::uint8_t kAddress = 1U;
constexpr std::uint8_t kBulkEp = 1U;
constexpr std::size_t kPacket = 64U;

void Sleep(int us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); }
}  // namespace

void UsbBridge::Start(host::UsbBus &bus, PtyLink &link)
{
  stop_ = false;
  thread_ = std::thread([this, &bus, &link] { Run(bus, link); });
}

void UsbBridge::Stop()
{
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void UsbBridge::Run(host::UsbBus &bus, PtyLink &link)
{
  // Between transactions the device works in the board's own thread: the host only waits.
  host::UsbHost usb(bus, [] { Sleep(200); }, 5000);
  bool configured = false;
  std::vector<std::uint8_t> out;
  auto frame_due = std::chrono::steady_clock::now();
  while (!stop_) {
    if (!bus.Attached()) {
      configured = false;
      Sleep(1000);
      continue;
    }
    if (!configured) {
      const host::UsbEnumeration e = usb.Enumerate(kAddress);
      configured = e.ok;
      if (!configured) {
        std::fprintf(stderr, "usb: enumeration failed (%s), retrying\n", e.error.c_str());
        Sleep(100000);
      }
      continue;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= frame_due) {
      bus.StartOfFrame();
      frame_due = now + std::chrono::milliseconds(1);
    }
    // What the master wrote, one OUT transfer of up to 64 bytes at a time.
    while (out.size() < kPacket) {
      const int c = link.Read();
      if (c < 0) break;
      out.push_back(static_cast<std::uint8_t>(c));
    }
    if (!out.empty()) {
      const host::UsbHandshake h = bus.Out(kAddress, kBulkEp, out);
      if (h == host::UsbHandshake::kAck) {
        out.clear();
      } else if (h != host::UsbHandshake::kNak) {
        configured = false;  // gone or reset: enumerate again, keep the bytes
        continue;
      }
    }
    std::vector<std::uint8_t> in;
    const host::UsbHandshake h = bus.In(kAddress, kBulkEp, &in);
    if (h == host::UsbHandshake::kAck) {
      for (std::uint8_t b : in) link.Write(b);
      continue;
    }
    if (h != host::UsbHandshake::kNak) {
      configured = false;
      continue;
    }
    Sleep(100);
  }
}

}  // namespace runner
