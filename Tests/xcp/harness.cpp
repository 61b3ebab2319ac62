// Test harness for com, xcp and backdoor over the fake port.
#include "harness.h"

#include <cstdio>

#include "host_sim.h"

namespace xt {
namespace {

kvr_int8u flash[kFlashSize];

struct MarkPos {
  size_t calls = 0, writes = 0, erases = 0;
} mark;

}  // namespace

kvr_int8u Pattern(kvr_addr addr)
{
  const kvr_int32u off = addr - kFlash;
  if (addr >= kChecksumBytes && addr < kChecksumBytes + 3U) {
    static constexpr kvr_int8u bytes[3] = {0xFF, 0xFF, 0x03};
    return bytes[addr - kChecksumBytes];
  }
  return static_cast<kvr_int8u>(off * 7U + (off >> 8) + 1U);
}

Bytes Mem(kvr_addr addr, kvr_int32u n)
{
  Bytes b;
  for (kvr_int32u i = 0; i < n; ++i) b.push_back(Pattern(addr + i));
  return b;
}

kvr_int8u SumOf(kvr_addr addr, kvr_int32u n)
{
  kvr_int8u s = 0;
  for (kvr_int32u i = 0; i < n; ++i) s = static_cast<kvr_int8u>(s + Pattern(addr + i));
  return s;
}

void Start(const std::function<void()> &configure)
{
  fake::Reset();
  fake::ResetNeighbours();
  host::ResetCore();
  host::UnmapAll();
  for (kvr_int32u i = 0; i < kFlashSize; ++i) flash[i] = Pattern(kFlash + i);
  host::MapMemory(kFlash, kFlashSize, flash, "flash");
  fake::port().user_prog_end = kFlash + kFlashSize - 1U;
#if (BOOT_CORE_VERSION_1_4_0 == 0)
  BackDoorSetExtension(0);  // cleared at start-up; transports raise it during BootInit
#endif
  if (configure) configure();
  BootInit();
  TakeResponses();
  Mark();
}

bool Enabled(tComInterfaceId via)
{
  switch (via) {
    case COM_IF_CAN: return BOOT_COM_CAN_ENABLE > 0;
    case COM_IF_RS232: return BOOT_COM_RS232_ENABLE > 0;
    case COM_IF_USB: return BOOT_COM_USB_ENABLE > 0;
    case COM_IF_NET: return BOOT_COM_NET_ENABLE > 0;
    default: return false;
  }
}

tComInterfaceId Primary()
{
  if (BOOT_COM_RS232_ENABLE > 0) return COM_IF_RS232;
  if (BOOT_COM_USB_ENABLE > 0) return COM_IF_USB;
  return COM_IF_CAN;
}

fake::Transport &TransportOf(tComInterfaceId via)
{
  switch (via) {
    case COM_IF_CAN: return fake::port().can;
    case COM_IF_RS232: return fake::port().rs232;
    case COM_IF_USB: return fake::port().usb;
    default: return fake::neighbours().net;
  }
}

const char *NameOf(tComInterfaceId via)
{
  switch (via) {
    case COM_IF_CAN: return "CAN";
    case COM_IF_RS232: return "RS232";
    case COM_IF_USB: return "USB";
    case COM_IF_NET: return "NET";
    default: return "OTHER";
  }
}

kvr_int16u MaxRx(tComInterfaceId via)
{
  switch (via) {
    case COM_IF_CAN: return BOOT_COM_CAN_RX_MAX_DATA;
#if defined(BOOT_COM_RS232_RX_MAX_DATA)
    case COM_IF_RS232: return BOOT_COM_RS232_RX_MAX_DATA;
#endif
    case COM_IF_USB: return BOOT_COM_USB_RX_MAX_DATA;
    case COM_IF_NET: return BOOT_COM_NET_RX_MAX_DATA;
    default: return 0;
  }
}

kvr_int16u MaxTx(tComInterfaceId via)
{
  switch (via) {
    case COM_IF_CAN: return BOOT_COM_CAN_TX_MAX_DATA;
#if defined(BOOT_COM_RS232_TX_MAX_DATA)
    case COM_IF_RS232: return BOOT_COM_RS232_TX_MAX_DATA;
#endif
    case COM_IF_USB: return BOOT_COM_USB_TX_MAX_DATA;
    case COM_IF_NET: return BOOT_COM_NET_TX_MAX_DATA;
    default: return 0;
  }
}

void Send(tComInterfaceId via, const Bytes &request)
{
  // A transport delivers at most its largest request.
  Bytes fitted = request;
  if (fitted.size() > MaxRx(via)) fitted.resize(MaxRx(via));
  TransportOf(via).rx.push_back(fitted);
  ComTask();
}

std::string Hex(const Bytes &b)
{
  std::string s;
  char buf[4];
  for (size_t i = 0; i < b.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%s%02X", i ? " " : "", b[i]);
    s += buf;
  }
  return s;
}

std::vector<std::string> TakeResponses()
{
  std::vector<std::string> out;
  for (tComInterfaceId via : {COM_IF_CAN, COM_IF_RS232, COM_IF_USB, COM_IF_NET}) {
    fake::Transport &t = TransportOf(via);
    for (const Bytes &b : t.tx) out.push_back(std::string(NameOf(via)) + ":" + Hex(b));
    t.tx.clear();
  }
  return out;
}

void Mark()
{
  mark.calls = fake::port().calls.size();
  mark.writes = fake::port().nvm_writes.size();
  mark.erases = fake::port().nvm_erases.size();
}

std::string Effects()
{
  const fake::Port &p = fake::port();
  size_t w = mark.writes, e = mark.erases;
  std::string out;
  char buf[64];
  for (size_t i = mark.calls; i < p.calls.size(); ++i) {
    const std::string &c = p.calls[i];
    std::string item;
    if (c == "NvmWrite") {
      std::snprintf(buf, sizeof buf, "NvmWrite(%08X,", p.nvm_writes[w].addr);
      item = buf + Hex(p.nvm_writes[w].data) + ")";
      ++w;
    } else if (c == "NvmErase") {
      std::snprintf(buf, sizeof buf, "NvmErase(%08X,%u)", p.nvm_erases[e].first, p.nvm_erases[e].second);
      item = buf;
      ++e;
    } else if (c == "NvmInit" || c == "NvmDone" || c == "CpuStartUserProgram" ||
               c == "FileHandleFirmwareUpdateRequest" || c == "started") {
      item = c;
    } else {
      continue;
    }
    out += (out.empty() ? "" : ",") + item;
  }
  return out;
}

Bytes Le32(kvr_int32u v)
{
  return {static_cast<kvr_int8u>(v), static_cast<kvr_int8u>(v >> 8), static_cast<kvr_int8u>(v >> 16),
          static_cast<kvr_int8u>(v >> 24)};
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Connect() { return {XCP_CMD_CONNECT, 0x00}; }
Bytes Cmd(kvr_int8u code) { return {code}; }
Bytes SetMta(kvr_addr addr, kvr_int8u extension) { return Cat({{XCP_CMD_SET_MTA, 0, 0, extension}, Le32(addr)}); }
Bytes Upload(kvr_int8u n) { return {XCP_CMD_UPLOAD, n}; }
Bytes ShortUpload(kvr_int8u n, kvr_addr addr) { return Cat({{XCP_CMD_SHORT_UPLOAD, n, 0, 0}, Le32(addr)}); }
Bytes BuildChecksum(kvr_int32u size) { return Cat({{XCP_CMD_BUILD_CHECKSUM, 0, 0, 0}, Le32(size)}); }
Bytes ProgramClear(kvr_int32u size, kvr_int8u mode) { return Cat({{XCP_CMD_PROGRAM_CLEAR, mode, 0, 0}, Le32(size)}); }

Bytes Program(kvr_int8u n)
{
  Bytes b{XCP_CMD_PROGRAM, n};
  for (kvr_int8u i = 0; i < n; ++i) b.push_back(static_cast<kvr_int8u>(0xA0U + i));
  return b;
}

Bytes ProgramMax(kvr_int16u max_cto)
{
  Bytes b{XCP_CMD_PROGRAM_MAX};
  for (kvr_int16u i = 1; i < max_cto; ++i) b.push_back(static_cast<kvr_int8u>(0xB0U + i - 1U));
  return b;
}

}  // namespace xt
