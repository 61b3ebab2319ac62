/*
 * Carries CAN frames over non-blocking loopback UDP, one fixed-size record per datagram. Open
 * binds the receiving port and derives the sending port from it; until it succeeds, Receive
 * returns false and Send does nothing. Receive passes datagrams through the decoder until one is
 * accepted or the socket has no more, while Send encodes and transmits without reporting a result.
 */
#include "can_udp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

std::array<kvr_int8u, kCanUdpRecordSize> EncodeCanRecord(const CanUdpFrame &frame)
{
  std::array<kvr_int8u, kCanUdpRecordSize> r{};
  // Masking keeps stray identifier bits out of the flag positions: standard 0x923 becomes 0x123,
  // and extended 0x123 becomes 0x80000123.
  kvr_int32u id = frame.ext ? ((frame.id & 0x1FFFFFFFU) | kCanEffFlag) : (frame.id & 0x7FFU);
  if (frame.rtr) id |= kCanRtrFlag;
  std::memcpy(r.data(), &id, 4);
  r[4] = frame.dlc > 8U ? 8U : frame.dlc;
  // All eight data bytes are copied whatever the DLC; bytes 5 to 7 keep the zeros from the
  // initialisation.
  std::memcpy(r.data() + 8, frame.data.data(), 8);
  return r;
}

bool DecodeCanRecord(const kvr_int8u *record, std::size_t size, CanUdpFrame *frame)
{
  if (size != kCanUdpRecordSize) return false;
  kvr_int32u id;
  std::memcpy(&id, record, 4);
  if ((id & kCanErrFlag) != 0U || record[4] > 8U) return false;
  // Filled in a local first, so a rejected record leaves the caller's frame untouched.
  CanUdpFrame f;
  f.ext = (id & kCanEffFlag) != 0U;
  f.rtr = (id & kCanRtrFlag) != 0U;
  f.id = id & 0x1FFFFFFFU;
  if (!f.ext && f.id > 0x7FFU) return false;
  f.dlc = record[4];
  std::memcpy(f.data.data(), record + 8, 8);
  *frame = f;
  return true;
}

CanUdpLink::~CanUdpLink()
{
  if (fd_ >= 0) ::close(fd_);
}

bool CanUdpLink::Open(std::uint16_t port, std::string *error)
{
  // Port 65535 plus one would wrap to 0 in 16 bits.
  if (port == 0xFFFFU) {
    *error = "CAN port " + std::to_string(port) + ": no room for the sending port above it";
    return false;
  }
  fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    *error = std::string("CAN socket: ") + std::strerror(errno);
    return false;
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd_, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0) {
    *error = "CAN port " + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  peer_port_ = static_cast<std::uint16_t>(port + 1U);
  return true;
}

bool CanUdpLink::Open(const std::string &port, std::string *error)
{
  unsigned long v = 0U;
  bool ok = !port.empty() && port.size() <= 5U;
  for (const char c : port) {
    // A non-digit makes v meaningless, but ok then stays false and v is not used. With at most
    // five digits, an accepted v is no larger than 99999 before the range check.
    ok = ok && c >= '0' && c <= '9';
    v = v * 10U + static_cast<unsigned long>(c - '0');
  }
  if (!ok || v == 0U || v >= 0xFFFFU) {
    *error = "bad CAN port '" + port + "': a UDP port from 1 to 65534 is needed (frames go out to the one above it)";
    return false;
  }
  return Open(static_cast<std::uint16_t>(v), error);
}

bool CanUdpLink::Receive(CanUdpFrame *frame)
{
  if (fd_ < 0) return false;
  for (;;) {
    kvr_int8u buf[64];
    // MSG_TRUNC returns the datagram's full length even if it exceeds buf. A length other than 16
    // is refused before the record is read, and an empty datagram counts as rejected too.
    const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_TRUNC);
    if (n < 0) return false;  // nothing waiting
    if (DecodeCanRecord(buf, static_cast<std::size_t>(n), frame)) return true;
    rejected_++;
  }
}

void CanUdpLink::Send(const CanUdpFrame &frame)
{
  if (fd_ < 0) return;
  const auto r = EncodeCanRecord(frame);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(peer_port_);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Nobody listening is not an error: the frame is simply not acknowledged by anyone there.
  (void)::sendto(fd_, r.data(), r.size(), 0, reinterpret_cast<const sockaddr *>(&a), sizeof a);
}

}  // namespace host
