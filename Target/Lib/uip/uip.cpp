/* The stack's IP, ICMP, UDP and TCP processing on the one packet buffer. Header fields are
 * read and written byte by byte, so the buffer needs no alignment. Every length from the
 * wire is checked against the received frame before a field behind it is read. */
#include "uip.h"

#include <string.h>

#include "uip_buf_access.h"

u8_t uip_buf[UIP_BUFSIZE + 2];
u16_t uip_len;
u16_t uip_slen;
void *uip_appdata;
void *uip_sappdata;
u8_t uip_flags;
struct uip_conn *uip_conn;
struct uip_conn uip_conns[UIP_CONNS];
struct uip_udp_conn *uip_udp_conn;
struct uip_udp_conn uip_udp_conns[UIP_UDP_CONNS];
u16_t uip_listenports[UIP_LISTENPORTS];
uip_ipaddr_t uip_hostaddr;
uip_ipaddr_t uip_netmask;
uip_ipaddr_t uip_draddr;

namespace {

/* Offsets in uip_buf. */
constexpr u16_t kIp = UIP_LLH_LEN;
constexpr u16_t kIpLen = kIp + 2;
constexpr u16_t kIpId = kIp + 4;
constexpr u16_t kIpFrag = kIp + 6;
constexpr u16_t kIpTtl = kIp + 8;
constexpr u16_t kIpProto = kIp + 9;
constexpr u16_t kIpSum = kIp + 10;
constexpr u16_t kIpSrc = kIp + 12;
constexpr u16_t kIpDst = kIp + 16;
constexpr u16_t kIpHdr = 20;
constexpr u16_t kL4 = kIp + kIpHdr;
constexpr u16_t kTcpHdr = 20;
constexpr u16_t kTcpData = kL4 + kTcpHdr;
constexpr u16_t kUdpHdr = 8;
constexpr u16_t kUdpData = kL4 + kUdpHdr;
/* Fields of the transport headers, from kL4. */
constexpr u16_t kSrcPort = kL4 + 0;
constexpr u16_t kDstPort = kL4 + 2;
constexpr u16_t kTcpSeq = kL4 + 4;
constexpr u16_t kTcpAck = kL4 + 8;
constexpr u16_t kTcpOffset = kL4 + 12;
constexpr u16_t kTcpFlags = kL4 + 13;
constexpr u16_t kTcpWnd = kL4 + 14;
constexpr u16_t kTcpSum = kL4 + 16;
constexpr u16_t kTcpUrg = kL4 + 18;
constexpr u16_t kUdpLen = kL4 + 4;
constexpr u16_t kUdpSum = kL4 + 6;
constexpr u16_t kIcmpType = kL4 + 0;
constexpr u16_t kIcmpSum = kL4 + 2;

constexpr u8_t kProtoIcmp = 1;
constexpr u8_t kProtoTcp = 6;
constexpr u8_t kProtoUdp = 17;
constexpr u8_t kIcmpEcho = 8;
constexpr u8_t kIcmpEchoReply = 0;
constexpr u16_t kIpMoreFragments = 0x2000;
constexpr u16_t kIpOffsetMask = 0x1FFF;

constexpr u8_t TCP_FIN = 0x01;
constexpr u8_t TCP_SYN = 0x02;
constexpr u8_t TCP_RST = 0x04;
constexpr u8_t TCP_PSH = 0x08;
constexpr u8_t TCP_ACK = 0x10;
constexpr u8_t kTcpOptEnd = 0;
constexpr u8_t kTcpOptNop = 1;
constexpr u8_t kTcpOptMss = 2;
constexpr u8_t kTcpOptMssLen = 4;
/* MSS assumed when the peer gives none (RFC 1122). */
constexpr u16_t kTcpDefaultMss = 536;

u8_t iss[4];
u16_t ipid;
u16_t lastport = 4096;

/* A 16-bit field kept in network byte order as the stack stores ports. */
u16_t GetRaw16(u16_t off)
{
  u16_t v;
  memcpy(&v, &uip_buf[off], 2);
  return v;
}
void PutRaw16(u16_t off, u16_t v) { memcpy(&uip_buf[off], &v, 2); }

bool AddrIs(u16_t off, const uip_ipaddr_t addr) { return memcmp(&uip_buf[off], addr, 4) == 0; }
bool AddrIsZero(const uip_ipaddr_t addr) { return addr[0] == 0 && addr[1] == 0; }
bool AddrIsBroadcast(const uip_ipaddr_t addr) { return addr[0] == 0xFFFF && addr[1] == 0xFFFF; }

/* 32-bit sequence numbers kept as 4 bytes in network order. */
u32_t Seq(const u8_t s[4]) { return ((u32_t)s[0] << 24) | ((u32_t)s[1] << 16) | ((u32_t)s[2] << 8) | s[3]; }
void SetSeq(u8_t s[4], u32_t v)
{
  s[0] = (u8_t)(v >> 24);
  s[1] = (u8_t)(v >> 16);
  s[2] = (u8_t)(v >> 8);
  s[3] = (u8_t)v;
}
u32_t Get32(u16_t off) { return Seq(&uip_buf[off]); }

u32_t ChksumAdd(u32_t sum, const u8_t *data, u16_t len)
{
  for (u16_t i = 0; i + 1U < len; i += 2U) sum += ((u32_t)data[i] << 8) | data[i + 1U];
  if ((len & 1U) != 0U) sum += (u32_t)data[len - 1U] << 8;
  return sum;
}

u16_t ChksumFold(u32_t sum)
{
  while ((sum >> 16) != 0U) sum = (sum & 0xFFFFU) + (sum >> 16);
  return (u16_t)sum;
}

/* Sum of the pseudo header and the transport segment of the IP packet in the buffer. */
u16_t TransportChksum(u8_t proto)
{
  const u16_t l4len = (u16_t)(UipBufGet16(kIpLen) - kIpHdr);
  u32_t sum = ChksumAdd(0U, &uip_buf[kIpSrc], 8U);
  sum += proto;
  sum += l4len;
  return ChksumFold(ChksumAdd(sum, &uip_buf[kL4], l4len));
}

/* IP header of an outgoing packet of `total` bytes to `dst`, from the host address. */
void BuildIp(u8_t proto, u16_t total, const uip_ipaddr_t dst, u8_t ttl)
{
  uip_buf[kIp] = 0x45;
  uip_buf[kIp + 1] = 0;
  UipBufPut16(kIpLen, total);
  UipBufPut16(kIpId, ++ipid);
  UipBufPut16(kIpFrag, 0);
  uip_buf[kIpTtl] = ttl;
  uip_buf[kIpProto] = proto;
  memcpy(&uip_buf[kIpSrc], uip_hostaddr, 4);
  memcpy(&uip_buf[kIpDst], dst, 4);
  UipBufPut16(kIpSum, 0);
  UipBufPut16(kIpSum, (u16_t)~uip_ipchksum());
  uip_len = total;
}

/* A TCP segment of connection `c` with `flags`; `datalen` bytes already at kTcpData. */
void TcpSend(struct uip_conn *c, u8_t flags, u16_t datalen)
{
  u16_t hdr = kTcpHdr;
  if ((flags & TCP_SYN) != 0U) {
    uip_buf[kTcpData] = kTcpOptMss;
    uip_buf[kTcpData + 1] = kTcpOptMssLen;
    UipBufPut16(kTcpData + 2, UIP_TCP_MSS);
    hdr = (u16_t)(hdr + kTcpOptMssLen);
    datalen = 0;
  }
  PutRaw16(kSrcPort, c->lport);
  PutRaw16(kDstPort, c->rport);
  memcpy(&uip_buf[kTcpSeq], c->snd_nxt, 4);
  memcpy(&uip_buf[kTcpAck], c->rcv_nxt, 4);
  uip_buf[kTcpOffset] = (u8_t)((hdr / 4U) << 4);
  uip_buf[kTcpFlags] = flags;
  UipBufPut16(kTcpWnd, ((c->tcpstateflags & UIP_STOPPED) != 0U) ? 0U : (u16_t)UIP_RECEIVE_WINDOW);
  UipBufPut16(kTcpUrg, 0);
  BuildIp(kProtoTcp, (u16_t)(kIpHdr + hdr + datalen), c->ripaddr, UIP_TTL);
  UipBufPut16(kTcpSum, 0);
  UipBufPut16(kTcpSum, (u16_t)~uip_tcpchksum());
  uip_flags = 0;
}

void Drop(void)
{
  uip_len = 0;
  uip_slen = 0;
  uip_flags = 0;
}

/* A reset in answer to the segment in the buffer, which belongs to no connection. */
void TcpResetReply(u16_t datalen)
{
  const u8_t in_flags = uip_buf[kTcpFlags];
  struct uip_conn r{};
  memcpy(r.ripaddr, &uip_buf[kIpSrc], 4);
  r.lport = GetRaw16(kDstPort);
  r.rport = GetRaw16(kSrcPort);
  u8_t flags = TCP_RST;
  if ((in_flags & TCP_ACK) != 0U) {
    memcpy(r.snd_nxt, &uip_buf[kTcpAck], 4);
  } else {
    u32_t ack = Get32(kTcpSeq) + datalen;
    if ((in_flags & TCP_SYN) != 0U) ++ack;
    if ((in_flags & TCP_FIN) != 0U) ++ack;
    SetSeq(r.rcv_nxt, ack);
    flags |= TCP_ACK;
  }
  TcpSend(&r, flags, 0);
}

void UdpSend(void)
{
  struct uip_udp_conn *c = uip_udp_conn;
  if (uip_slen == 0U) {
    uip_len = 0;
    return;
  }
  const u16_t udplen = (u16_t)(uip_slen + kUdpHdr);
  PutRaw16(kSrcPort, c->lport);
  PutRaw16(kDstPort, c->rport);
  UipBufPut16(kUdpLen, udplen);
  UipBufPut16(kUdpSum, 0);
  BuildIp(kProtoUdp, (u16_t)(kIpHdr + udplen), c->ripaddr, c->ttl);
#if UIP_UDP_CHECKSUMS
  u16_t sum = (u16_t)~uip_udpchksum();
  UipBufPut16(kUdpSum, (sum == 0U) ? 0xFFFFU : sum);
#endif
  uip_slen = 0;
  uip_flags = 0;
}

void TcpAppCall(void) { UIP_APPCALL(); }

/* After the call-back of connection `c`: what it queued goes out, or an acknowledgement of
 * new data. One segment is unacknowledged at a time; data queued while one is outstanding
 * is not sent. */
void TcpAppSend(struct uip_conn *c)
{
  const u8_t flags = uip_flags;
  if (uip_slen > 0U && c->len == 0U && (c->tcpstateflags & UIP_TS_MASK) == UIP_ESTABLISHED) {
    u16_t n = uip_slen;
    if (n > c->mss) n = c->mss;
    c->len = n;
    c->nrtx = 0;
    c->timer = c->rto;
    TcpSend(c, TCP_PSH | TCP_ACK, n);
  } else if ((flags & UIP_NEWDATA) != 0U) {
    TcpSend(c, TCP_ACK, 0);
  } else {
    uip_len = 0;
  }
  uip_slen = 0;
}

void TcpTimer(struct uip_conn *c)
{
  const u8_t state = c->tcpstateflags & UIP_TS_MASK;
  if (state == UIP_CLOSED) return;
  if (state == UIP_TIME_WAIT || state == UIP_FIN_WAIT_2) {
    /* Never entered: the stack closes no connection actively. */
    c->tcpstateflags = UIP_CLOSED;
    return;
  }
  if (c->len > 0U) {
    if (c->timer > 0U) --c->timer;
    if (c->timer != 0U) return;
    if (c->nrtx >= UIP_MAXRTX || (state == UIP_SYN_RCVD && c->nrtx >= UIP_MAXSYNRTX)) {
      c->tcpstateflags = UIP_CLOSED;
      uip_flags = UIP_TIMEDOUT;
      TcpAppCall();
      TcpSend(c, TCP_RST | TCP_ACK, 0);
      return;
    }
    /* Back-off: the time-out doubles with each retransmission, up to 16 times. */
    c->timer = (u8_t)(UIP_RTO << ((c->nrtx > 4U) ? 4U : c->nrtx));
    ++c->nrtx;
    switch (state) {
      case UIP_SYN_RCVD: TcpSend(c, TCP_SYN | TCP_ACK, 0); return;
      case UIP_ESTABLISHED:
        uip_slen = 0;
        uip_flags = UIP_REXMIT;
        TcpAppCall();
        /* Only the same amount of data can stand in for the segment sent before. */
        if (uip_slen == c->len) {
          TcpSend(c, TCP_PSH | TCP_ACK, c->len);
        } else {
          uip_len = 0;
        }
        uip_slen = 0;
        return;
      case UIP_LAST_ACK: TcpSend(c, TCP_FIN | TCP_ACK, 0); return;
      default: uip_len = 0; return;
    }
  }
  if (state == UIP_ESTABLISHED) {
    uip_flags = UIP_POLL;
    TcpAppCall();
    TcpAppSend(c);
  }
}

bool Listening(u16_t port)
{
  for (u16_t p : uip_listenports) {
    if (p != 0U && p == port) return true;
  }
  return false;
}

/* The peer's MSS from the options of a SYN (`hdr` bytes of TCP header). */
u16_t PeerMss(u16_t hdr)
{
  u16_t i = kTcpData;
  const u16_t end = (u16_t)(kL4 + hdr);
  while (i < end) {
    const u8_t kind = uip_buf[i];
    if (kind == kTcpOptEnd) break;
    if (kind == kTcpOptNop) {
      ++i;
      continue;
    }
    if (i + 1U >= end) break;
    const u8_t len = uip_buf[i + 1U];
    if (len < 2U || i + len > end) break;
    if (kind == kTcpOptMss && len == kTcpOptMssLen) {
      const u16_t mss = UipBufGet16((u16_t)(i + 2U));
      return (mss == 0U) ? kTcpDefaultMss : mss;
    }
    i = (u16_t)(i + len);
  }
  return kTcpDefaultMss;
}

void TcpAccept(u16_t hdr)
{
  struct uip_conn *c = nullptr;
  for (struct uip_conn &k : uip_conns) {
    if ((k.tcpstateflags & UIP_TS_MASK) == UIP_CLOSED) {
      c = &k;
      break;
    }
  }
  if (c == nullptr) {
    for (struct uip_conn &k : uip_conns) {
      if ((k.tcpstateflags & UIP_TS_MASK) == UIP_TIME_WAIT) {
        c = &k;
        break;
      }
    }
  }
  if (c == nullptr) {
    /* Every connection is taken: the peer tries again. */
    Drop();
    return;
  }
  memset(c, 0, sizeof(*c));
  memcpy(c->ripaddr, &uip_buf[kIpSrc], 4);
  c->lport = GetRaw16(kDstPort);
  c->rport = GetRaw16(kSrcPort);
  SetSeq(c->rcv_nxt, Get32(kTcpSeq) + 1U);
  memcpy(c->snd_nxt, iss, 4);
  SetSeq(iss, Seq(iss) + 0x10000U);
  c->len = 1;  /* the SYN */
  c->rto = UIP_RTO;
  c->timer = UIP_RTO;
  c->sv = 4;
  u16_t mss = PeerMss(hdr);
  if (mss > UIP_TCP_MSS) mss = UIP_TCP_MSS;
  c->mss = c->initialmss = mss;
  c->tcpstateflags = UIP_SYN_RCVD;
  TcpSend(c, TCP_SYN | TCP_ACK, 0);
}

void TcpInput(u16_t l4len)
{
  if (l4len < kTcpHdr) return Drop();
  const u16_t hdr = (u16_t)((uip_buf[kTcpOffset] >> 4) * 4U);
  if (hdr < kTcpHdr || hdr > l4len) return Drop();
  if (uip_tcpchksum() != 0xFFFFU) return Drop();
  const u16_t datalen = (u16_t)(l4len - hdr);
  const u8_t flags = uip_buf[kTcpFlags];

  struct uip_conn *c = nullptr;
  for (struct uip_conn &k : uip_conns) {
    if ((k.tcpstateflags & UIP_TS_MASK) != UIP_CLOSED && k.lport == GetRaw16(kDstPort) &&
        k.rport == GetRaw16(kSrcPort) && AddrIs(kIpSrc, k.ripaddr)) {
      c = &k;
      break;
    }
  }
  if (c == nullptr) {
    if ((flags & (TCP_SYN | TCP_ACK | TCP_RST | TCP_FIN)) == TCP_SYN && Listening(GetRaw16(kDstPort))) {
      return TcpAccept(hdr);
    }
    if ((flags & TCP_RST) != 0U) return Drop();
    return TcpResetReply(datalen);
  }
  uip_conn = c;
  const u8_t state = c->tcpstateflags & UIP_TS_MASK;

  if ((flags & TCP_RST) != 0U) {
    /* Only a reset at the expected sequence number ends the connection. */
    if (Get32(kTcpSeq) != Seq(c->rcv_nxt)) return Drop();
    c->tcpstateflags = UIP_CLOSED;
    uip_flags = UIP_ABORT;
    TcpAppCall();
    return Drop();
  }
  if (state == UIP_SYN_RCVD && (flags & (TCP_SYN | TCP_ACK)) == TCP_SYN) {
    /* The SYN again: our SYN-ACK got lost. */
    SetSeq(c->rcv_nxt, Get32(kTcpSeq) + 1U);
    return TcpSend(c, TCP_SYN | TCP_ACK, 0);
  }
  if ((datalen > 0U || (flags & (TCP_SYN | TCP_FIN)) != 0U) && Get32(kTcpSeq) != Seq(c->rcv_nxt)) {
    /* Out of order or repeated: acknowledge what we have. */
    return TcpSend(c, TCP_ACK, 0);
  }

  uip_flags = 0;
  if ((flags & TCP_ACK) != 0U && c->len > 0U && Get32(kTcpAck) == Seq(c->snd_nxt) + c->len) {
    SetSeq(c->snd_nxt, Seq(c->snd_nxt) + c->len);
    c->len = 0;
    c->nrtx = 0;
    c->timer = c->rto;
    uip_flags = UIP_ACKDATA;
  }
  uip_appdata = &uip_buf[kL4 + hdr];
  uip_sappdata = &uip_buf[kTcpData];
  uip_slen = 0;
  uip_len = datalen;

  switch (state) {
    case UIP_SYN_RCVD:
      if ((uip_flags & UIP_ACKDATA) == 0U) return Drop();
      c->tcpstateflags = UIP_ESTABLISHED;
      uip_flags = UIP_CONNECTED;
      if (datalen > 0U) {
        uip_flags |= UIP_NEWDATA;
        SetSeq(c->rcv_nxt, Seq(c->rcv_nxt) + datalen);
      }
      TcpAppCall();
      return TcpAppSend(c);
    case UIP_ESTABLISHED:
      if ((flags & TCP_FIN) != 0U && (c->tcpstateflags & UIP_STOPPED) == 0U) {
        if (c->len > 0U) return Drop();  /* our data first */
        SetSeq(c->rcv_nxt, Seq(c->rcv_nxt) + datalen + 1U);
        uip_flags |= UIP_CLOSE;
        if (datalen > 0U) uip_flags |= UIP_NEWDATA;
        TcpAppCall();
        c->len = 1;  /* our FIN */
        c->nrtx = 0;
        c->timer = c->rto;
        c->tcpstateflags = UIP_LAST_ACK;
        return TcpSend(c, TCP_FIN | TCP_ACK, 0);
      }
      if (datalen > 0U && (c->tcpstateflags & UIP_STOPPED) == 0U) {
        uip_flags |= UIP_NEWDATA;
        SetSeq(c->rcv_nxt, Seq(c->rcv_nxt) + datalen);
      }
      if ((uip_flags & (UIP_NEWDATA | UIP_ACKDATA)) != 0U) {
        TcpAppCall();
        return TcpAppSend(c);
      }
      return Drop();
    case UIP_LAST_ACK:
      if ((uip_flags & UIP_ACKDATA) != 0U) {
        c->tcpstateflags = UIP_CLOSED;
        uip_flags = UIP_CLOSE;
        TcpAppCall();
      }
      return Drop();
    default: return Drop();
  }
}

void UdpInput(u16_t l4len)
{
  if (l4len < kUdpHdr) return Drop();
  const u16_t udplen = UipBufGet16(kUdpLen);
  if (udplen < kUdpHdr || udplen > l4len) return Drop();
#if UIP_UDP_CHECKSUMS
  if (UipBufGet16(kUdpSum) != 0U && uip_udpchksum() != 0xFFFFU) return Drop();
#endif
  for (struct uip_udp_conn &c : uip_udp_conns) {
    if (c.lport != 0U && c.lport == GetRaw16(kDstPort) && (c.rport == 0U || c.rport == GetRaw16(kSrcPort)) &&
        (AddrIsZero(c.ripaddr) || AddrIsBroadcast(c.ripaddr) || AddrIs(kIpSrc, c.ripaddr))) {
      uip_udp_conn = &c;
      uip_len = (u16_t)(udplen - kUdpHdr);
      uip_appdata = &uip_buf[kUdpData];
      uip_sappdata = &uip_buf[kUdpData];
      uip_slen = 0;
      uip_flags = UIP_NEWDATA;
      UIP_UDP_APPCALL();
      return UdpSend();
    }
  }
  Drop();
}

void IcmpInput(u16_t l4len)
{
  constexpr u16_t kIcmpHdr = 8;
  if (l4len < kIcmpHdr || uip_buf[kIcmpType] != kIcmpEcho) return Drop();
  if (ChksumFold(ChksumAdd(0U, &uip_buf[kL4], l4len)) != 0xFFFFU) return Drop();
  uip_buf[kIcmpType] = kIcmpEchoReply;
  UipBufPut16(kIcmpSum, 0);
  UipBufPut16(kIcmpSum, (u16_t)~ChksumFold(ChksumAdd(0U, &uip_buf[kL4], l4len)));
  uip_ipaddr_t peer;
  memcpy(peer, &uip_buf[kIpSrc], 4);
  BuildIp(kProtoIcmp, (u16_t)(kIpHdr + l4len), peer, UIP_TTL);
  uip_flags = 0;
}

void IpInput(void)
{
  /* uip_len is the frame's length, Ethernet header included. */
  if (uip_len < kL4 || uip_len > UIP_BUFSIZE + 2U) return Drop();
  if (uip_buf[kIp] != 0x45) return Drop();  /* IPv4 without options */
  const u16_t total = UipBufGet16(kIpLen);
  if (total < kIpHdr || total > uip_len - kIp) return Drop();
  if ((UipBufGet16(kIpFrag) & (kIpMoreFragments | kIpOffsetMask)) != 0U) return Drop();
  if (uip_ipchksum() != 0xFFFFU) return Drop();
  const u8_t proto = uip_buf[kIpProto];
  const bool configured = !AddrIsZero(uip_hostaddr);
  uip_ipaddr_t broadcast = {0xFFFF, 0xFFFF};
  const bool ours = configured && AddrIs(kIpDst, uip_hostaddr);
  /* UDP also takes broadcasts, and anything while the host has no address yet (a DHCP
   * server may send its offer to the offered address). */
  if (proto == kProtoUdp) {
    if (!ours && !AddrIs(kIpDst, broadcast) && configured) return Drop();
  } else if (!ours) {
    return Drop();
  }
  const u16_t l4len = (u16_t)(total - kIpHdr);
  switch (proto) {
    case kProtoTcp: return TcpInput(l4len);
    case kProtoUdp: return UdpInput(l4len);
    case kProtoIcmp: return IcmpInput(l4len);
    default: return Drop();
  }
}

}  // namespace

u16_t htons(u16_t val) { return HTONS(val); }

u16_t uip_chksum(const u8_t *data, u16_t len) { return ChksumFold(ChksumAdd(0U, data, len)); }

u16_t uip_ipchksum(void) { return uip_chksum(&uip_buf[kIp], kIpHdr); }

u16_t uip_tcpchksum(void) { return TransportChksum(kProtoTcp); }

u16_t uip_udpchksum(void) { return TransportChksum(kProtoUdp); }

void uip_init(void)
{
  memset(iss, 0, sizeof(iss));
  memset(uip_listenports, 0, sizeof(uip_listenports));
  for (struct uip_conn &c : uip_conns) c.tcpstateflags = UIP_CLOSED;
  for (struct uip_udp_conn &c : uip_udp_conns) c.lport = 0;
  uip_len = 0;
  uip_slen = 0;
  uip_flags = 0;
}

void uip_listen(u16_t port)
{
  for (u16_t &p : uip_listenports) {
    if (p == 0U) {
      p = port;
      return;
    }
  }
}

void uip_unlisten(u16_t port)
{
  for (u16_t &p : uip_listenports) {
    if (p == port) p = 0;
  }
}

struct uip_udp_conn *uip_udp_new(const uip_ipaddr_t *ripaddr, u16_t rport)
{
  for (struct uip_udp_conn &c : uip_udp_conns) {
    if (c.lport == 0U) {
      if (++lastport >= 32000U) lastport = 4096;
      c.lport = HTONS(lastport);
      c.rport = rport;
      if (ripaddr == nullptr) {
        c.ripaddr[0] = c.ripaddr[1] = 0;
      } else {
        uip_ipaddr_copy(c.ripaddr, *ripaddr);
      }
      c.ttl = UIP_TTL;
      return &c;
    }
  }
  return nullptr;
}

void uip_send(const void *data, int len)
{
  /* The call-back's data goes behind the headers; more than fits is not sent. */
  const u16_t room = (u16_t)(&uip_buf[sizeof(uip_buf)] - (u8_t *)uip_sappdata);
  if (len <= 0 || (unsigned)len > room) {
    uip_slen = 0;
    return;
  }
  if (data != uip_sappdata) memmove(uip_sappdata, data, (size_t)len);
  uip_slen = (u16_t)len;
}

void uip_process(u8_t flag)
{
  uip_sappdata = uip_appdata = &uip_buf[kTcpData];
  uip_slen = 0;
  switch (flag) {
    case UIP_DATA: IpInput(); return;
    case UIP_TIMER:
      SetSeq(iss, Seq(iss) + 1U);
      uip_len = 0;
      uip_flags = 0;
      TcpTimer(uip_conn);
      return;
    case UIP_POLL_REQUEST:
      uip_len = 0;
      uip_flags = 0;
      if ((uip_conn->tcpstateflags & UIP_TS_MASK) == UIP_ESTABLISHED && uip_conn->len == 0U) {
        uip_flags = UIP_POLL;
        TcpAppCall();
        TcpAppSend(uip_conn);
      }
      return;
    case UIP_UDP_TIMER:
    case UIP_UDP_SEND_CONN:
      uip_len = 0;
      if (uip_udp_conn->lport == 0U) return;
      uip_sappdata = uip_appdata = &uip_buf[kUdpData];
      uip_flags = UIP_POLL;
      UIP_UDP_APPCALL();
      UdpSend();
      return;
    default: uip_len = 0; return;
  }
}
