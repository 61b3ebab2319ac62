/* TCP activation of the demo programs: the stack driven from the main loop, and the test of
 * what arrives on the XCP port. */
#include "net_activation.h"

#include "dhcpc.h"
#include "netdev.h"
#include "uip.h"
#include "uip_arp.h"
#include "uip_netdev.h"

namespace {

constexpr uint32_t kHeaderLen = 4U;
constexpr uint32_t kCommandOffset = kHeaderLen;
constexpr uint32_t kModeOffset = kHeaderLen + 1U;
constexpr uint32_t kConnectLen = kHeaderLen + 2U;
constexpr uint8_t kXcpConnect = 0xFFU;
constexpr uint8_t kXcpConnectModeNormal = 0x00U;

uint32_t periodicTimerTimeOut;
uint32_t ARPTimerTimeOut;
struct uip_eth_addr macAddress;

/* Signed difference, so that the deadline holds across the wrap of the counter. */
bool DeadlineReached(uint32_t now_ms, uint32_t deadline) { return (int32_t)(now_ms - deadline) >= 0; }

} /* namespace */

bool NetActivationIsRequest(const uint8_t *payload, uint32_t len, tNetConnectTest test)
{
  if (len < kConnectLen || payload[kCommandOffset] != kXcpConnect) return false;
  return (test == tNetConnectTest::kExactLength) ? (len == kConnectLen)
                                                 : (payload[kModeOffset] == kXcpConnectModeNormal);
}

void NetActivationInit(uint32_t now_ms)
{
  netdev_init();
  periodicTimerTimeOut = now_ms + NET_ACTIVATION_PERIODIC_MS;
  ARPTimerTimeOut = now_ms + NET_ACTIVATION_ARP_MS;
  uip_netdev_start(NET_ACTIVATION_PORT, &macAddress);
}

void NetActivationTask(uint32_t now_ms)
{
  uip_netdev_input();
  if (DeadlineReached(now_ms, periodicTimerTimeOut)) {
    periodicTimerTimeOut += NET_ACTIVATION_PERIODIC_MS;
    uip_netdev_periodic();
  }
  if (DeadlineReached(now_ms, ARPTimerTimeOut)) {
    ARPTimerTimeOut += NET_ACTIVATION_ARP_MS;
    uip_arp_timer();
  }
}

bool NetActivationRequested(tNetConnectTest test)
{
  /* Data in the segment that completes the connection set-up is not looked at. */
  if (!uip_newdata() || uip_connected()) return false;
  return NetActivationIsRequest(static_cast<const uint8_t *>(uip_appdata), uip_datalen(), test);
}
