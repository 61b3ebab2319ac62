// Feeds arbitrary command packets to XcpPacketReceived over fake transports and a fake memory
// layer. Besides the sanitizers it checks that the slave touches no memory but the request
// (which it must not change), its response buffer and the fake memory; that only CONNECT is
// answered while disconnected; and that every response is well formed and fits the packet.
//
// Input: one flag byte, then per packet a control byte (transport, file update and memory
// failures), a length byte (cut to the transport's request size) and the packet's bytes.
// The fake memory layer answers any address: the simulated flash from its buffer, every
// other address with a value made from the address, without a host access.
#include <cstdint>
#include <cstring>
#include <vector>

#include "boot.h"
#include "kvr_mem.h"

namespace {

constexpr kvr_addr kFlashBase = 0x08000000U;
constexpr kvr_int32u kFlashSize = 0x4000U;
kvr_int8u flash[kFlashSize];

// Checksums run byte by byte over the block size the host names, which the fuzzer may make
// as large as 4 GiB. Reads past this budget end the packet early (see LongRead); only a
// BUILD_CHECKSUM that carries its whole size field may get there.
constexpr kvr_int32u kReadBudget = 0x1000U;

struct TransportSizes {
  kvr_int16u rx, tx;
};
constexpr TransportSizes kTransports[] = {
    {BOOT_COM_CAN_RX_MAX_DATA, BOOT_COM_CAN_TX_MAX_DATA},
    {BOOT_COM_RS232_RX_MAX_DATA, BOOT_COM_RS232_TX_MAX_DATA},
    {BOOT_COM_USB_RX_MAX_DATA, BOOT_COM_USB_TX_MAX_DATA},
};

struct State {
  TransportSizes active = kTransports[0];
  kvr_bool file_idle = KVR_TRUE;
  kvr_bool nvm_result = KVR_TRUE;
  bool start_succeeds = false;
  const kvr_int8u *request = nullptr;  // the packet being handled
  const kvr_int8u *response = nullptr;  // the slave's response buffer, once seen
  int responses = 0;
  std::vector<kvr_int8u> last;
  kvr_int32u reads = 0;  // memory reads for the packet being handled
} st;

struct ProgramStarted {};
struct LongRead {};

[[noreturn]] void Fault() { __builtin_trap(); }

bool InFlash(kvr_addr a) { return a >= kFlashBase && a - kFlashBase < kFlashSize; }

kvr_int8u FakeRead(kvr_addr a)
{
  if (++st.reads > kReadBudget) throw LongRead{};
  if (InFlash(a)) return flash[a - kFlashBase];
  return static_cast<kvr_int8u>((a * 2654435761U) >> 24);
}

bool WithinRequest(const kvr_int8u *p, kvr_int32u len)
{
  return p >= st.request && p + len <= st.request + st.active.rx;
}

}  // namespace

// ---- the fake memory layer ----
kvr_int8u MemRead8(kvr_addr addr) { return FakeRead(addr); }
kvr_int16u MemRead16(kvr_addr addr) { return static_cast<kvr_int16u>(FakeRead(addr) | (FakeRead(addr + 1U) << 8)); }
kvr_int32u MemRead32(kvr_addr addr) { return MemRead16(addr) | (static_cast<kvr_int32u>(MemRead16(addr + 2U)) << 16); }
void MemWrite8(kvr_addr, kvr_int8u) { Fault(); }
void MemWrite16(kvr_addr, kvr_int16u) { Fault(); }
void MemWrite32(kvr_addr, kvr_int32u) { Fault(); }
kvr_addr MemAddrOf(const volatile void *object)
{
  const auto v = reinterpret_cast<std::uintptr_t>(object);
  if (v > 0xFFFFFFFFULL) Fault();
  return static_cast<kvr_addr>(v);
}

// ---- port operations ----
void CpuMemCopy(kvr_addr dest, kvr_addr src, kvr_int16u len)
{
  // The only destination is the response, after its packet identifier.
  auto *d = reinterpret_cast<kvr_int8u *>(static_cast<std::uintptr_t>(dest));
  if (st.response != nullptr && (d < st.response + 1 || d + len > st.response + st.active.rx)) Fault();
  for (kvr_int16u i = 0; i < len; ++i) {
    d[i] = FakeRead(src + i);
    CopService();
  }
}
void CpuStartUserProgram(void)
{
  if (st.start_succeeds) throw ProgramStarted{};
}
void NvmInit(void) {}
kvr_bool NvmWrite(kvr_addr, kvr_int32u len, kvr_int8u *data)
{
  if (len == 0U || len > st.active.rx - 1U || !WithinRequest(data, len)) Fault();
  return st.nvm_result;
}
kvr_bool NvmErase(kvr_addr, kvr_int32u) { return st.nvm_result; }
kvr_bool NvmDone(void) { return st.nvm_result; }
kvr_addr NvmGetUserProgEndAddress(void) { return kFlashBase + kFlashSize - 1U; }
void CopService(void) {}
kvr_bool FileIsIdle(void) { return st.file_idle; }

// ---- com, as the XCP slave sees it ----
kvr_int16u ComGetActiveInterfaceMaxRxLen(void) { return st.active.rx; }
kvr_int16u ComGetActiveInterfaceMaxTxLen(void) { return st.active.tx; }
void ComTransmitPacket(kvr_int8u *data, kvr_int16u len)
{
  if (st.response == nullptr) st.response = data;
  if (data != st.response) Fault();
  if (len == 0U || len > st.active.rx || len > st.active.tx || len > BOOT_COM_RX_MAX_DATA) Fault();
  if (data[0] != XCP_PID_RES && data[0] != XCP_PID_ERR) Fault();
  if (data[0] == XCP_PID_ERR && len != 2U) Fault();
  st.last.assign(data, data + len);
  ++st.responses;
  XcpPacketTransmitted();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  if (size < 1) return 0;
  for (kvr_int32u i = 0; i < kFlashSize; ++i) flash[i] = static_cast<kvr_int8u>(i * 13U + 7U);
  st = State{};
  const std::uint8_t flags = data[0];
  st.start_succeeds = (flags & 0x01U) != 0U;
  XcpInit();
  std::size_t pos = 1;
  while (pos + 2 <= size) {
    const std::uint8_t ctl = data[pos];
    st.active = kTransports[(ctl & 0x03U) % 3U];
    st.file_idle = (ctl & 0x04U) ? KVR_FALSE : KVR_TRUE;
    st.nvm_result = (ctl & 0x08U) ? KVR_FALSE : KVR_TRUE;
    std::size_t len = data[pos + 1] % (st.active.rx + 1U);
    pos += 2;
    if (len > size - pos) len = size - pos;
    if (len == 0) continue;  // a transport delivers no empty packet

    // Exactly the transport's buffer, so any read past its size is caught. The bytes after
    // the packet are whatever the buffer held before.
    std::vector<kvr_int8u> request(st.active.rx, 0xA5U);
    std::memcpy(request.data(), data + pos, len);
    pos += len;
    const std::vector<kvr_int8u> sent = request;
    const bool was_connected = XcpIsConnected() == KVR_TRUE;
    st.request = request.data();
    st.responses = 0;
    st.reads = 0;
    try {
      XcpPacketReceived(request.data(), static_cast<kvr_int8u>(len));
    } catch (const ProgramStarted &) {
      if (!was_connected || st.responses != 0) Fault();
      return 0;
    } catch (const LongRead &) {
      // Only a connected host's checksum request with all of its size bytes reads this much.
      if (!was_connected || sent[0] != XCP_CMD_BUILD_CHECKSUM || len < 8U) Fault();
      return 0;
    }
    if (request != sent) Fault();  // the request is read, never written
    const bool connect = sent[0] == XCP_CMD_CONNECT;
    if (!was_connected && !connect) {
      if (st.responses != 0) Fault();
      continue;
    }
    if (st.responses != 1) Fault();
    if (connect && st.file_idle == KVR_TRUE) {
      if (st.last.size() != 8U || st.last[3] != static_cast<kvr_int8u>(st.active.rx)) Fault();
      if (XcpIsConnected() != KVR_TRUE) Fault();
    }
    if (connect && st.file_idle == KVR_FALSE && XcpIsConnected() != (was_connected ? KVR_TRUE : KVR_FALSE)) Fault();
  }
  return 0;
}
