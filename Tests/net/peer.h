// A scripted peer on the board's Ethernet: builds the frames a host, a router or a DHCP
// server would send (checksums computed here, independently of the stack) and takes
// apart the frames the board sends.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace peer {

using Bytes = std::vector<std::uint8_t>;
using Mac = std::array<std::uint8_t, 6>;
using Ip = std::array<std::uint8_t, 4>;

constexpr Mac kBoardMac{0x08, 0x00, 0x27, 0x69, 0x5B, 0x45};
constexpr Mac kHostMac{0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
constexpr Mac kBroadcastMac{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr Ip kHostIp{192, 0, 2, 1};
constexpr Ip kBoardIp{192, 0, 2, 10};
constexpr Ip kOtherNetIp{198, 51, 100, 7};
constexpr Ip kAnyIp{0, 0, 0, 0};
constexpr Ip kBroadcastIp{255, 255, 255, 255};

constexpr std::uint8_t kFin = 0x01, kSyn = 0x02, kRst = 0x04, kPsh = 0x08, kAck = 0x10;

std::uint16_t Checksum(const Bytes &data, std::uint32_t sum = 0);

Bytes Eth(const Mac &dst, const Mac &src, std::uint16_t type, const Bytes &payload);
Bytes Ipv4(std::uint8_t proto, const Ip &src, const Ip &dst, const Bytes &payload, std::uint16_t frag = 0);
Bytes Tcp(const Ip &src, const Ip &dst, std::uint16_t sport, std::uint16_t dport, std::uint32_t seq,
          std::uint32_t ack, std::uint8_t flags, const Bytes &data = {}, const Bytes &options = {});
Bytes Udp(const Ip &src, const Ip &dst, std::uint16_t sport, std::uint16_t dport, const Bytes &data);
Bytes Arp(std::uint16_t op, const Mac &sha, const Ip &spa, const Mac &tha, const Ip &tpa);
Bytes IcmpEcho(std::uint16_t id, std::uint16_t seq, const Bytes &data);

// An IPv4 frame from the host to the board.
Bytes ToBoard(std::uint8_t proto, const Bytes &l4, const Ip &src = kHostIp, const Ip &dst = kBoardIp);

// A frame the board sent, taken apart (fields present as far as the frame holds them).
struct Frame {
  Bytes raw;
  Mac dst{}, src{};
  std::uint16_t type = 0;
  // ARP
  std::uint16_t arp_op = 0;
  Ip arp_spa{}, arp_tpa{};
  Mac arp_sha{}, arp_tha{};
  // IPv4
  Ip ip_src{}, ip_dst{};
  std::uint8_t proto = 0;
  bool ip_checksum_ok = false;
  bool l4_checksum_ok = false;
  // TCP / UDP
  std::uint16_t sport = 0, dport = 0;
  std::uint32_t seq = 0, ack = 0;
  std::uint8_t flags = 0;
  std::uint16_t window = 0;
  Bytes options;
  Bytes data;  // TCP/UDP payload, or the ICMP message
};
Frame Parse(const Bytes &raw);
std::string Hex(const Bytes &b);

// DHCP server replies (RFC 2131) to a client with MAC `chaddr`.
struct DhcpReply {
  std::uint8_t op = 2;
  std::uint8_t type = 2;  // 2 offer, 5 ack, 6 nak
  std::uint32_t xid = 0;  // taken from the client's message by default
  Mac chaddr = kBoardMac;
  Ip yiaddr = kBoardIp;
  Ip server = kHostIp;
  Ip mask{255, 255, 255, 0};
  Ip router = kHostIp;
  std::optional<std::uint32_t> lease = 3600;
  bool end = true;
};
Bytes DhcpMessage(const DhcpReply &r);
Bytes DhcpFrame(const Bytes &msg, const Ip &dst = kBroadcastIp);

}  // namespace peer
