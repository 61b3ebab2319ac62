// Recording stand-ins for the file update and the network transport.
#include "fake_neighbours.h"

#include <algorithm>

#if (BOOT_COM_NET_ENABLE > 0)
#include "net.h"
#endif

namespace fake {

Neighbours &neighbours()
{
  static Neighbours n;
  return n;
}

void ResetNeighbours() { neighbours() = Neighbours{}; }

}  // namespace fake

namespace {
[[maybe_unused]] void Record(const char *name) { fake::port().calls.emplace_back(name); }
}

#if (BOOT_FILE_SYS_ENABLE > 0)
void FileInit(void) { Record("FileInit"); }
void FileTask(void) { Record("FileTask"); }
kvr_bool FileIsIdle(void) { return fake::neighbours().file_idle; }
kvr_bool FileHandleFirmwareUpdateRequest(void)
{
  Record("FileHandleFirmwareUpdateRequest");
  fake::Neighbours &n = fake::neighbours();
#if (BOOT_COM_ENABLE > 0)
  if (ComIsConnected() == KVR_TRUE) return KVR_FALSE;
#endif
  if (n.file_idle != KVR_TRUE || n.file_update_requested != KVR_TRUE) return KVR_FALSE;
  n.file_idle = KVR_FALSE;  // the update starts and runs from now on
  return KVR_TRUE;
}
#endif

#if (BOOT_COM_NET_ENABLE > 0)
namespace {
// The stack's own packet buffer: a static object, as on the chip.
kvr_int8u netRequest[BOOT_COM_RX_MAX_DATA];

void NetStart()
{
  fake::Neighbours &n = fake::neighbours();
  if (n.net_started++ > 0) return;
  if (BackDoorGetExtension() < n.net_extension_ms) BackDoorSetExtension(n.net_extension_ms);
}
}  // namespace

void NetInit(void) { Record("NetInit"); NetStart(); }
void NetDeferredInit(void) { Record("NetDeferredInit"); NetStart(); }
void NetTransmitPacket(kvr_int8u *data, kvr_int8u len)
{
  Record("NetTransmitPacket");
  fake::neighbours().net.tx.emplace_back(data, data + len);
}
kvr_bool NetReceivePacket(kvr_int8u *data, kvr_int8u *len)
{
  Record("NetReceivePacket");
  fake::Transport &t = fake::neighbours().net;
  if (!t.rx.empty()) {
    const fake::Bytes b = t.rx.front();
    t.rx.pop_front();
    std::copy(b.begin(), b.end(), netRequest);
    XcpPacketReceived(netRequest, static_cast<kvr_int8u>(b.size()));
  }
  return KVR_FALSE;
}
#endif
