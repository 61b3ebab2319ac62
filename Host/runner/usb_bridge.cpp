/*
 * Runs a polling loop in its own thread that enumerates the device, then tries bulk transfers in
 * both directions on each round. Bytes read from the link stay in a buffer until the device
 * acknowledges them, so a NAK or a new enumeration resends them. A handshake other than ACK or NAK
 * sends the loop back to enumeration.
 */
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

}  // namespace

UsbBridgeClock UsbBridgeClock::Host()
{
  return {[](int us) { std::this_thread::sleep_for(std::chrono::microseconds(us)); },
          [] {
            return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                  std::chrono::steady_clock::now().time_since_epoch())
                                                  .count());
          }};
}

void UsbBridge::Start(host::UsbBus &bus, PtyLink &link, UsbBridgeClock clock,
                      std::function<void(const host::UsbEnumeration &)> enumerated)
{
  // The flag and callbacks are set before the thread exists, so Run sees them without a lock. The
  // bus and link are captured by reference and must outlive the thread.
  stop_ = false;
  clock_ = std::move(clock);
  enumerated_ = std::move(enumerated);
  thread_ = std::thread([this, &bus, &link] { Run(bus, link); });
}

void UsbBridge::Stop()
{
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void UsbBridge::Run(host::UsbBus &bus, PtyLink &link)
{
  const std::function<void(int)> &sleep = clock_.sleep;
  // Between transactions the device works in the board's own thread: the host only waits.
  host::UsbHost usb(bus, [&sleep] { sleep(200); }, 5000);
  bool configured = false;
  std::vector<std::uint8_t> out;
  sleep(0);  // the device goes first
  std::uint64_t frame_due = clock_.now_us();
  while (!stop_) {
    if (!bus.Attached()) {
      configured = false;
      sleep(1000);
      continue;
    }
    if (!configured) {
      // Each stage of a control transfer may wait out 5000 NAKs at 200 us, about one second, and a
      // Stop meanwhile waits for Enumerate to return.
      const host::UsbEnumeration e = usb.Enumerate(kAddress);
      configured = e.ok;
      if (configured && enumerated_) enumerated_(e);
      if (!configured) {
        std::fprintf(stderr, "usb: enumeration failed (%s), retrying\n", e.error.c_str());
        sleep(100000);
      }
      continue;
    }
    const std::uint64_t now = clock_.now_us();
    if (now >= frame_due) {
      bus.StartOfFrame();
      // Counted from now, not from the missed due time: a loop that comes round 5 ms late sends
      // one frame, not a burst of five.
      frame_due = now + 1000U;
    }
    // What the master wrote, one OUT transfer of up to 64 bytes at a time.
    while (out.size() < kPacket) {
      const int c = link.Read();
      if (c < 0) break;
      out.push_back(static_cast<std::uint8_t>(c));
    }
    if (!out.empty()) {
      // Sent straight to the bus rather than through the retrying BulkOut, so a NAK here does not
      // hold up the IN direction.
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
      // Going round without the sleep drains queued IN packets back to back; only a NAK leads to
      // the pause below.
      continue;
    }
    if (h != host::UsbHandshake::kNak) {
      configured = false;
      continue;
    }
    sleep(100);
  }
}

}  // namespace runner
