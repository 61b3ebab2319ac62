// Arbitrary Ethernet frames into the stack with the TCP transport and the DHCP client
// attached, with the clock moving in between. The transport answers every request it
// hands over, so responses, retransmissions and DHCP messages are built too. Nothing may
// be read or written outside uip_buf (AddressSanitizer watches the exact-size global) and
// every request handed over holds 1 to 64 bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "boot.h"
#include "dhcpc.h"
#include "net.h"
#include "netdev.h"
#include "uip.h"
#include "uip_arp.h"

namespace {
std::deque<std::vector<std::uint8_t>> frames;
kvr_int32u now_ms;
kvr_int32u extension_ms;
const std::uint8_t kMac[6] = {0x08, 0x00, 0x27, 0x69, 0x5B, 0x45};

std::uint16_t Sum(const std::uint8_t *p, std::size_t n, std::uint32_t sum)
{
  for (std::size_t i = 0; i + 1 < n; i += 2) sum += (std::uint32_t{p[i]} << 8) | p[i + 1];
  if (n % 2 != 0) sum += std::uint32_t{p[n - 1]} << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum);
}

void Put(std::uint8_t *p, std::uint16_t v)
{
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}

// Makes the IP header and TCP/UDP/ICMP checksums right where the frame holds them, so the
// fuzzer reaches the protocol logic behind them.
void FixChecksums(std::vector<std::uint8_t> &f)
{
  if (f.size() < 34 || f[12] != 0x08 || f[13] != 0x00) return;
  std::uint8_t *ip = &f[14];
  Put(ip + 10, 0);
  Put(ip + 10, Sum(ip, 20, 0));
  const std::size_t total = (std::size_t{ip[2]} << 8) | ip[3];
  if (total < 20 || 14 + total > f.size()) return;
  std::uint8_t *l4 = ip + 20;
  const std::size_t n = total - 20;
  std::uint32_t pseudo = 0;
  for (int i = 12; i < 20; i += 2) pseudo += (std::uint32_t{ip[i]} << 8) | ip[i + 1];
  pseudo += ip[9] + static_cast<std::uint32_t>(n);
  if (ip[9] == 6 && n >= 20) {
    Put(l4 + 16, 0);
    Put(l4 + 16, Sum(l4, n, pseudo));
  } else if (ip[9] == 1 && n >= 4) {
    Put(l4 + 2, 0);
    Put(l4 + 2, Sum(l4, n, 0));
  }
}
}  // namespace

// ---- the neighbours of the transport ----
kvr_int32u TimerGet(void) { return now_ms; }
void BackDoorSetExtension(kvr_int32u extension) { extension_ms = extension; }
kvr_int32u BackDoorGetExtension(void) { return extension_ms; }
void ComSetActiveInterface(tComInterfaceId id) { (void)id; }
void XcpPacketReceived(kvr_int8u *data, kvr_int8u len)
{
  if (len < 1U || len > BOOT_COM_NET_RX_MAX_DATA) std::abort();
  kvr_int8u response[BOOT_COM_NET_TX_MAX_DATA];
  const kvr_int8u n = static_cast<kvr_int8u>(1U + data[0] % BOOT_COM_NET_TX_MAX_DATA);
  std::memset(response, data[len - 1U], n);
  NetTransmitPacket(response, n);
}
clock_time_t clock_time(void) { return static_cast<clock_time_t>(now_ms); }

void netdev_init(void) {}
void netdev_init_mac(void) { std::memcpy(uip_ethaddr.addr, kMac, 6); }
void netdev_get_mac(unsigned char *mac_addr) { std::memcpy(mac_addr, kMac, 6); }
unsigned int netdev_read(void)
{
  if (frames.empty()) return 0U;
  std::vector<std::uint8_t> f = std::move(frames.front());
  frames.pop_front();
  const std::size_t n = f.size() < sizeof(uip_buf) ? f.size() : sizeof(uip_buf);
  if (n > 0) std::memcpy(uip_buf, f.data(), n);
  return static_cast<unsigned int>(n);
}
void netdev_send(void)
{
  if (uip_len > sizeof(uip_buf)) std::abort();
}

// Input: records of one operation byte and, for frames, a 2-byte length and the frame.
// Operation bit 7: a frame (bit 6: checksums made right); otherwise the clock moves on by
// (operation & 0x3F) * 97 ms and the stack runs once.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  now_ms = 0xFFFFF000U;  // the clock wraps during a run
  frames.clear();
  NetHostReset();
  NetDeferredInit();
  // The DHCP client may configure itself from the input; start with an address so that
  // TCP and ICMP are reachable at once.
  uip_ipaddr(uip_hostaddr, 192, 0, 2, 10);
  uip_ipaddr(uip_netmask, 255, 255, 255, 0);
  uip_ipaddr(uip_draddr, 192, 0, 2, 1);
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t op = data[i++];
    if ((op & 0x80U) != 0U) {
      if (size - i < 2) break;
      std::size_t n = (std::size_t{data[i]} << 8) | data[i + 1];
      i += 2;
      if (n > size - i) n = size - i;
      std::vector<std::uint8_t> f(data + i, data + i + n);
      i += n;
      if ((op & 0x40U) != 0U) FixChecksums(f);
      frames.push_back(std::move(f));
    } else {
      now_ms += (op & 0x3FU) * 97U;
    }
    (void)NetReceivePacket(nullptr, nullptr);
  }
  return 0;
}
