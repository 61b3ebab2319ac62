/*
 * Builds the frames a host would send and takes apart those the board sends. The builders nest: a
 * TCP, UDP or ICMP message goes into Ipv4 and that into Eth, each layer computing its lengths and
 * checksums from the finished bytes of the one inside. Parse goes the other way and verifies the
 * checksums with the same Checksum function. All multi-byte fields are big-endian.
 */
#include "peer.h"

#include <cstdio>

namespace peer {
namespace {
void Put16(Bytes &b, std::uint16_t v)
{
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
void Put32(Bytes &b, std::uint32_t v)
{
  Put16(b, static_cast<std::uint16_t>(v >> 16));
  Put16(b, static_cast<std::uint16_t>(v));
}
template <typename A>
void Append(Bytes &b, const A &a)
{
  b.insert(b.end(), a.begin(), a.end());
}
// Neither Get16 nor Get32 checks the range; the caller must know that the bytes exist.
std::uint16_t Get16(const Bytes &b, std::size_t o) { return static_cast<std::uint16_t>((b[o] << 8) | b[o + 1]); }
std::uint32_t Get32(const Bytes &b, std::size_t o) { return (std::uint32_t{Get16(b, o)} << 16) | Get16(b, o + 2); }

// The sum is returned unfolded, as the starting value for Checksum. The pseudo header is 12 bytes,
// so reading it in pairs leaves nothing over.
std::uint32_t PseudoSum(const Ip &src, const Ip &dst, std::uint8_t proto, std::size_t len)
{
  Bytes p;
  Append(p, src);
  Append(p, dst);
  p.push_back(0);
  p.push_back(proto);
  Put16(p, static_cast<std::uint16_t>(len));
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < p.size(); i += 2) sum += Get16(p, i);
  return sum;
}
}  // namespace

// Ones' complement sum: carries above 16 bits are added back in, so 0x1FFFE becomes 0xFFFF, and
// the result is inverted. Over data that already holds its correct checksum it gives 0, which
// Parse relies on.
std::uint16_t Checksum(const Bytes &data, std::uint32_t sum)
{
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) sum += Get16(data, i);
  // An odd last byte counts as the high half of a word padded with zero.
  if (data.size() % 2 != 0) sum += std::uint32_t{data.back()} << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

Bytes Eth(const Mac &dst, const Mac &src, std::uint16_t type, const Bytes &payload)
{
  Bytes b;
  Append(b, dst);
  Append(b, src);
  Put16(b, type);
  Append(b, payload);
  return b;
}

Bytes Ipv4(std::uint8_t proto, const Ip &src, const Ip &dst, const Bytes &payload, std::uint16_t frag)
{
  // Version 4 and a header of 5 words: 20 bytes without options.
  Bytes b{0x45, 0};
  Put16(b, static_cast<std::uint16_t>(20 + payload.size()));
  Put16(b, 0x1234);
  Put16(b, frag);
  b.push_back(64);
  b.push_back(proto);
  Put16(b, 0);
  Append(b, src);
  Append(b, dst);
  // Taken while the checksum field is zero and before the payload is appended, because it covers
  // the header only.
  const std::uint16_t sum = Checksum(b);
  b[10] = static_cast<std::uint8_t>(sum >> 8);
  b[11] = static_cast<std::uint8_t>(sum);
  Append(b, payload);
  return b;
}

Bytes Tcp(const Ip &src, const Ip &dst, std::uint16_t sport, std::uint16_t dport, std::uint32_t seq,
          std::uint32_t ack, std::uint8_t flags, const Bytes &data, const Bytes &options)
{
  Bytes b;
  Put16(b, sport);
  Put16(b, dport);
  Put32(b, seq);
  Put32(b, ack);
  // Header length in 32-bit words, in the upper four bits: 4 option bytes give 24 / 4 = 6, so
  // 0x60. The options must fill whole words, or the length would be cut.
  b.push_back(static_cast<std::uint8_t>(((20 + options.size()) / 4) << 4));
  b.push_back(flags);
  Put16(b, 8192);
  Put16(b, 0);
  Put16(b, 0);
  Append(b, options);
  Append(b, data);
  const std::uint16_t sum = Checksum(b, PseudoSum(src, dst, 6, b.size()));
  b[16] = static_cast<std::uint8_t>(sum >> 8);
  b[17] = static_cast<std::uint8_t>(sum);
  return b;
}

Bytes Udp(const Ip &src, const Ip &dst, std::uint16_t sport, std::uint16_t dport, const Bytes &data)
{
  Bytes b;
  Put16(b, sport);
  Put16(b, dport);
  Put16(b, static_cast<std::uint16_t>(8 + data.size()));
  Put16(b, 0);
  Append(b, data);
  std::uint16_t sum = Checksum(b, PseudoSum(src, dst, 17, b.size()));
  // In UDP a zero field means that no checksum was sent, so a computed 0 goes out as its
  // equivalent 0xFFFF.
  if (sum == 0) sum = 0xFFFF;
  b[6] = static_cast<std::uint8_t>(sum >> 8);
  b[7] = static_cast<std::uint8_t>(sum);
  return b;
}

Bytes Arp(std::uint16_t op, const Mac &sha, const Ip &spa, const Mac &tha, const Ip &tpa)
{
  Bytes b;
  Put16(b, 1);
  Put16(b, 0x0800);
  b.push_back(6);
  b.push_back(4);
  Put16(b, op);
  Append(b, sha);
  Append(b, spa);
  Append(b, tha);
  Append(b, tpa);
  // A request is broadcast; any other operation goes straight to the board.
  return Eth(op == 1 ? kBroadcastMac : kBoardMac, sha, 0x0806, b);
}

Bytes IcmpEcho(std::uint16_t id, std::uint16_t seq, const Bytes &data)
{
  Bytes b{8, 0, 0, 0};
  Put16(b, id);
  Put16(b, seq);
  Append(b, data);
  // ICMP has no pseudo header, so the sum covers the message alone.
  const std::uint16_t sum = Checksum(b);
  b[2] = static_cast<std::uint8_t>(sum >> 8);
  b[3] = static_cast<std::uint8_t>(sum);
  return b;
}

Bytes ToBoard(std::uint8_t proto, const Bytes &l4, const Ip &src, const Ip &dst)
{
  return Eth(kBoardMac, kHostMac, 0x0800, Ipv4(proto, src, dst, l4));
}

Frame Parse(const Bytes &raw)
{
  Frame f;
  f.raw = raw;
  // A frame too short for a layer keeps the defaults of that layer's fields and those above it.
  if (raw.size() < 14) return f;
  std::copy(raw.begin(), raw.begin() + 6, f.dst.begin());
  std::copy(raw.begin() + 6, raw.begin() + 12, f.src.begin());
  f.type = Get16(raw, 12);
  if (f.type == 0x0806 && raw.size() >= 42) {
    f.arp_op = Get16(raw, 20);
    std::copy(raw.begin() + 22, raw.begin() + 28, f.arp_sha.begin());
    std::copy(raw.begin() + 28, raw.begin() + 32, f.arp_spa.begin());
    std::copy(raw.begin() + 32, raw.begin() + 38, f.arp_tha.begin());
    std::copy(raw.begin() + 38, raw.begin() + 42, f.arp_tpa.begin());
  }
  if (f.type != 0x0800 || raw.size() < 34) return f;
  const std::size_t total = Get16(raw, 16);
  // The IP length decides where the packet ends, so Ethernet padding never shows up as data.
  if (total < 20 || 14 + total > raw.size()) return f;
  const Bytes ip(raw.begin() + 14, raw.begin() + 14 + total);
  f.ip_checksum_ok = Checksum(Bytes(ip.begin(), ip.begin() + 20)) == 0;
  f.proto = ip[9];
  std::copy(ip.begin() + 12, ip.begin() + 16, f.ip_src.begin());
  std::copy(ip.begin() + 16, ip.begin() + 20, f.ip_dst.begin());
  const Bytes l4(ip.begin() + 20, ip.end());
  if (f.proto == 6 && l4.size() >= 20) {
    f.l4_checksum_ok = Checksum(l4, PseudoSum(f.ip_src, f.ip_dst, 6, l4.size())) == 0;
    f.sport = Get16(l4, 0);
    f.dport = Get16(l4, 2);
    f.seq = Get32(l4, 4);
    f.ack = Get32(l4, 8);
    const std::size_t hdr = (l4[12] >> 4) * 4U;
    f.flags = l4[13];
    f.window = Get16(l4, 14);
    // A header length below 20 or past the segment leaves options and data empty.
    if (hdr >= 20 && hdr <= l4.size()) {
      f.options.assign(l4.begin() + 20, l4.begin() + hdr);
      f.data.assign(l4.begin() + hdr, l4.end());
    }
  } else if (f.proto == 17 && l4.size() >= 8) {
    f.l4_checksum_ok = Get16(l4, 6) == 0 || Checksum(l4, PseudoSum(f.ip_src, f.ip_dst, 17, l4.size())) == 0;
    f.sport = Get16(l4, 0);
    f.dport = Get16(l4, 2);
    f.data.assign(l4.begin() + 8, l4.end());
  } else if (f.proto == 1) {
    f.l4_checksum_ok = Checksum(l4) == 0;
    // Unlike TCP and UDP, the data here includes the ICMP header.
    f.data = l4;
  }
  return f;
}

std::string Hex(const Bytes &b)
{
  std::string s;
  // Room for a space, two digits and the terminator.
  char t[4];
  for (std::size_t i = 0; i < b.size(); ++i) {
    std::snprintf(t, sizeof t, i == 0 ? "%02X" : " %02X", b[i]);
    s += t;
  }
  return s;
}

Bytes DhcpMessage(const DhcpReply &r)
{
  Bytes m(240, 0);
  m[0] = r.op;
  m[1] = 1;
  m[2] = 6;
  m[4] = static_cast<std::uint8_t>(r.xid >> 24);
  m[5] = static_cast<std::uint8_t>(r.xid >> 16);
  m[6] = static_cast<std::uint8_t>(r.xid >> 8);
  m[7] = static_cast<std::uint8_t>(r.xid);
  std::copy(r.yiaddr.begin(), r.yiaddr.end(), m.begin() + 16);
  std::copy(r.chaddr.begin(), r.chaddr.end(), m.begin() + 28);
  // The magic cookie, 63 82 53 63 in hex, which ends the fixed part at offset 240.
  m[236] = 99;
  m[237] = 130;
  m[238] = 83;
  m[239] = 99;
  auto opt = [&](std::uint8_t code, const Bytes &data) {
    m.push_back(code);
    m.push_back(static_cast<std::uint8_t>(data.size()));
    Append(m, data);
  };
  // The type comes first, at offsets 240 to 242; tests that cut or patch a message count on that
  // place.
  opt(53, {r.type});
  opt(54, Bytes(r.server.begin(), r.server.end()));
  opt(1, Bytes(r.mask.begin(), r.mask.end()));
  opt(3, Bytes(r.router.begin(), r.router.end()));
  if (r.lease) {
    Bytes l;
    Put32(l, *r.lease);
    opt(51, l);
  }
  if (r.end) m.push_back(255);
  return m;
}

Bytes DhcpFrame(const Bytes &msg, const Ip &dst)
{
  // The Ethernet destination is broadcast even when `dst` is a single address.
  return Eth(kBroadcastMac, kHostMac, 0x0800, Ipv4(17, kHostIp, dst, Udp(kHostIp, dst, 67, 68, msg)));
}

}  // namespace peer
