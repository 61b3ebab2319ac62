// The bus side of a simulated USB device controller: the transactions a host sends to it,
// and what the controller answered. Register models of device controllers implement it; the
// host model (usb_host.h) drives it. Each transaction is atomic against the firmware's
// register accesses (one lock for every USB model), so a host may run in its own thread.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace host {

enum class UsbHandshake {
  kAck,
  kNak,
  kStall,
  kTimeout,  // no answer at all: detached, wrong address, endpoint disabled or overrun
};

const char *UsbHandshakeName(UsbHandshake h);

using UsbSetup = std::array<std::uint8_t, 8>;

class UsbBus {
 public:
  virtual ~UsbBus() = default;
  // Whether the device shows itself on the bus (its D+ pull-up is on).
  virtual bool Attached() = 0;
  virtual void BusReset() = 0;
  virtual void StartOfFrame() = 0;
  virtual UsbHandshake Setup(std::uint8_t addr, const UsbSetup &packet) = 0;
  virtual UsbHandshake Out(std::uint8_t addr, std::uint8_t ep, const std::vector<std::uint8_t> &data) = 0;
  virtual UsbHandshake In(std::uint8_t addr, std::uint8_t ep, std::vector<std::uint8_t> *data) = 0;
};

// The lock every USB register model takes around register accesses and transactions.
std::recursive_mutex &UsbModelLock();

}  // namespace host
