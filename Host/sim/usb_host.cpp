// Control, bulk and enumeration sequences of the host model.
#include "usb_host.h"

#include <algorithm>

namespace host {

const char *UsbHandshakeName(UsbHandshake h)
{
  switch (h) {
    case UsbHandshake::kAck: return "ACK";
    case UsbHandshake::kNak: return "NAK";
    case UsbHandshake::kStall: return "STALL";
    case UsbHandshake::kTimeout: return "no answer";
  }
  return "?";
}

std::recursive_mutex &UsbModelLock()
{
  // Created on first use and shared by all callers; being recursive, it can be taken again by the
  // thread that already holds it.
  static std::recursive_mutex lock;
  return lock;
}

UsbSetup UsbRequest::Bytes() const
{
  // The 16-bit fields go out low byte first, as USB requires: a wValue of 0x0100 becomes 00 01.
  return {bmRequestType, bRequest, static_cast<std::uint8_t>(wValue), static_cast<std::uint8_t>(wValue >> 8),
          static_cast<std::uint8_t>(wIndex), static_cast<std::uint8_t>(wIndex >> 8),
          static_cast<std::uint8_t>(wLength), static_cast<std::uint8_t>(wLength >> 8)};
}

// Writes one line per descriptor with its bytes in hex; a device descriptor starting with 0x12,
// 0x01 begins "device 12 01".
std::string UsbEnumerationText(const UsbEnumeration &e)
{
  auto line = [](const std::string &what, const UsbBytes &bytes) {
    std::string s = what;
    static const char kHex[] = "0123456789ABCDEF";
    for (std::uint8_t b : bytes) {
      s += ' ';
      s += kHex[b >> 4];
      s += kHex[b & 15U];
    }
    return s + "\n";
  };
  std::string text = line("device", e.device) + line("configuration", e.configuration);
  for (const auto &[index, bytes] : e.strings) text += line("string " + std::to_string(index), bytes);
  return text;
}

UsbHost::UsbHost(UsbBus &bus, std::function<void()> poll, int patience)
    : bus_(bus), poll_(std::move(poll)), patience_(patience)
{
}

void UsbHost::Frame()
{
  bus_.StartOfFrame();
  poll_();
}

void UsbHost::Reset()
{
  bus_.BusReset();
  // A reset device answers at address 0 again, so the host must follow.
  address_ = 0U;
  for (int i = 0; i < 3; i++) Frame();
}

// Repeats a transaction only while it is NAKed, giving the device a frame and a poll between
// tries. Any other answer returns at once; kNak comes back when patience_ tries are used up.
UsbHandshake UsbHost::Retry(const std::function<UsbHandshake()> &transaction)
{
  UsbHandshake h = UsbHandshake::kNak;
  for (int i = 0; i < patience_; i++) {
    h = transaction();
    if (h != UsbHandshake::kNak) return h;
    Frame();
  }
  return h;
}

// Performs a control transfer: SETUP, an optional data stage, then a status stage in the opposite
// direction. Any stage that is not acknowledged ends the transfer, and its handshake becomes the
// result.
UsbControlResult UsbHost::Control(const UsbRequest &req, const UsbBytes &out)
{
  UsbControlResult r;
  // A SETUP is never refused by a working device: no answer means it is not there.
  r.status = bus_.Setup(address_, req.Bytes());
  if (r.status != UsbHandshake::kAck) return r;
  poll_();
  const bool to_host = (req.bmRequestType & 0x80U) != 0U;
  if (to_host && req.wLength > 0U) {
    for (;;) {
      UsbBytes packet;
      r.status = Retry([&] { return bus_.In(address_, 0U, &packet); });
      if (r.status != UsbHandshake::kAck) return r;
      poll_();
      r.data.insert(r.data.end(), packet.begin(), packet.end());
      // A short packet or the full requested length ends the data stage. With 8-byte packets, an
      // 18-byte descriptor arrives as 8, 8 and 2; a 16-byte reply to a request for 255 needs an
      // empty third packet to end it.
      if (packet.size() < max_packet0_ || r.data.size() >= req.wLength) break;
    }
    // Status stage: a zero-length OUT packet.
    r.status = Retry([&] { return bus_.Out(address_, 0U, {}); });
    poll_();
    return r;
  }
  if (!to_host && req.wLength > 0U) {
    // Twenty bytes with 8-byte packets go out as 8, 8 and 4. The at == 0 case lets an empty buffer
    // through once, as a zero-length packet.
    for (std::size_t at = 0; at < out.size() || at == 0; at += max_packet0_) {
      const std::size_t n = std::min<std::size_t>(max_packet0_, out.size() - std::min(at, out.size()));
      const UsbBytes packet(out.begin() + static_cast<long>(std::min(at, out.size())),
                            out.begin() + static_cast<long>(std::min(at, out.size()) + n));
      r.status = Retry([&] { return bus_.Out(address_, 0U, packet); });
      if (r.status != UsbHandshake::kAck) return r;
      poll_();
      if (at + max_packet0_ >= out.size()) break;
    }
  }
  // Status stage: a zero-length IN packet.
  UsbBytes status;
  r.status = Retry([&] { return bus_.In(address_, 0U, &status); });
  // Data in the status stage breaks the protocol, so it is reported as a failure although the
  // packet was acknowledged.
  if (r.status == UsbHandshake::kAck && !status.empty()) r.status = UsbHandshake::kTimeout;
  poll_();
  return r;
}

UsbEnumeration UsbHost::Enumerate(std::uint8_t address)
{
  UsbEnumeration e;
  auto fail = [&](const std::string &what, const UsbControlResult &r) {
    e.error = what + ": " + UsbHandshakeName(r.status);
    return e;
  };
  if (!bus_.Attached()) {
    e.error = "device not attached";
    return e;
  }
  Reset();
  // The first request asks for 64 bytes and takes the first packet, whatever the device's
  // packet size on endpoint 0 turns out to be.
  max_packet0_ = 64U;
  UsbControlResult r = Control({0x80, 0x06, 0x0100, 0, 64});
  if (r.status != UsbHandshake::kAck || r.data.size() < 8U) return fail("GET_DESCRIPTOR device", r);
  // Byte 7 of the device descriptor is the packet size of endpoint 0, hence the check for at least
  // 8 bytes. Later control transfers detect short packets and split data by it.
  max_packet0_ = r.data[7];
  // Puts the device back in its default state, at address 0, before it is given an address.
  Reset();
  r = Control({0x00, 0x05, address, 0, 0});
  if (r.status != UsbHandshake::kAck) return fail("SET_ADDRESS", r);
  // Changed only after Control returns, because the status stage of SET_ADDRESS still runs at
  // address 0.
  address_ = address;
  Frame();
  r = Control({0x80, 0x06, 0x0100, 0, 18});
  if (r.status != UsbHandshake::kAck) return fail("GET_DESCRIPTOR device at the new address", r);
  e.device = r.data;
  r = Control({0x80, 0x06, 0x0200, 0, 9});
  if (r.status != UsbHandshake::kAck || r.data.size() < 4U) return fail("GET_DESCRIPTOR configuration header", r);
  // The header holds the length of the whole configuration, low byte first: 0x20, 0x00 means 32
  // bytes, which the next request fetches in full.
  const std::uint16_t total = static_cast<std::uint16_t>(r.data[2] | (r.data[3] << 8));
  r = Control({0x80, 0x06, 0x0200, 0, total});
  if (r.status != UsbHandshake::kAck) return fail("GET_DESCRIPTOR configuration", r);
  e.configuration = r.data;
  // String 0 lists the languages and is asked for with language 0; strings 1 to 3 use 0x0409, US
  // English. The device must answer all four, since one failure ends the enumeration.
  for (int i = 0; i <= 3; i++) {
    r = Control({0x80, 0x06, static_cast<std::uint16_t>(0x0300 | i), static_cast<std::uint16_t>(i ? 0x0409 : 0), 255});
    if (r.status != UsbHandshake::kAck) return fail("GET_DESCRIPTOR string " + std::to_string(i), r);
    e.strings[i] = r.data;
  }
  // Selects configuration value 1 whatever the descriptor read above says; e.ok is set only once
  // this is acknowledged.
  r = Control({0x00, 0x09, 1, 0, 0});
  if (r.status != UsbHandshake::kAck) return fail("SET_CONFIGURATION", r);
  e.ok = true;
  return e;
}

UsbHandshake UsbHost::BulkOut(std::uint8_t ep, const UsbBytes &packet)
{
  const UsbHandshake h = Retry([&] { return bus_.Out(address_, ep, packet); });
  poll_();
  return h;
}

UsbHandshake UsbHost::BulkIn(std::uint8_t ep, UsbBytes *packet)
{
  // A kNak result means the device had nothing to send during all patience_ tries.
  const UsbHandshake h = Retry([&] { return bus_.In(address_, ep, packet); });
  poll_();
  return h;
}

}  // namespace host
