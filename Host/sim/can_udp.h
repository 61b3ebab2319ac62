// CAN frames of a host build exchanged with the outside as Linux SocketCAN `struct
// can_frame` records (16 bytes: identifier word in host byte order with bit 31 = 29-bit
// identifier and bit 30 = remote frame, DLC, three pad bytes, eight data bytes) in UDP
// datagrams on 127.0.0.1: received on PORT, sent to PORT + 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "kvr_types.h"

namespace host {

struct CanUdpFrame {
  kvr_int32u id = 0U;  // 11 or 29 bits
  bool ext = false;
  bool rtr = false;
  kvr_int8u dlc = 0U;  // 0 to 8
  std::array<kvr_int8u, 8> data{};
};

constexpr std::size_t kCanUdpRecordSize = 16U;
constexpr kvr_int32u kCanEffFlag = 0x80000000U;
constexpr kvr_int32u kCanRtrFlag = 0x40000000U;
constexpr kvr_int32u kCanErrFlag = 0x20000000U;

std::array<kvr_int8u, kCanUdpRecordSize> EncodeCanRecord(const CanUdpFrame &frame);
// False for anything that is not one data or remote frame: another size, an error frame,
// a DLC above 8, or a standard identifier above 0x7FF.
bool DecodeCanRecord(const kvr_int8u *record, std::size_t size, CanUdpFrame *frame);

class CanUdpLink {
 public:
  CanUdpLink() = default;
  ~CanUdpLink();
  CanUdpLink(const CanUdpLink &) = delete;
  CanUdpLink &operator=(const CanUdpLink &) = delete;

  // Binds 127.0.0.1:port for reception; frames go to 127.0.0.1:port + 1.
  bool Open(std::uint16_t port, std::string *error);
  // The same for PORT as an option gives it: a decimal number from 1 to 65534, or an error.
  bool Open(const std::string &port, std::string *error);
  // The next well-formed frame that has arrived; malformed datagrams are counted and skipped.
  bool Receive(CanUdpFrame *frame);
  void Send(const CanUdpFrame &frame);
  bool IsOpen() const { return fd_ >= 0; }
  int Rejected() const { return rejected_; }

 private:
  int fd_ = -1;
  std::uint16_t peer_port_ = 0U;
  int rejected_ = 0;
};

}  // namespace host
