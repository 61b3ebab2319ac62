// Recording fake port operations and board hooks.
#include "fake_port.h"

#include <algorithm>
#include <cstring>

#include "host_sim.h"
#include "cortexm.h"
#include "Common/systick_timer.h"

namespace fake {

// Built on first use. Reset assigns to the same object, so references to it stay valid while its
// contents change.
Port &port()
{
  static Port p;
  return p;
}

// Drops recorded calls, queued requests, hooks and changed results alike, so a test sets its own
// up afterwards. An advance per timer read left over from an earlier test is switched off too.
void Reset()
{
  port() = Port{};
  host::AdvancePerSysTickRead(0U);
  host::SetCoreClockHz(BOOT_CPU_SYSTEM_SPEED_KHZ * 1000U);
}

// Compares by content, as c is a std::string. Repeated calls stay in the result as often as they
// were made.
std::vector<std::string> CallsOf(std::initializer_list<const char *> names)
{
  std::vector<std::string> out;
  for (const std::string &c : port().calls) {
    if (std::any_of(names.begin(), names.end(), [&](const char *n) { return c == n; })) out.push_back(c);
  }
  return out;
}

namespace {
void Record(const char *name) { port().calls.emplace_back(name); }

// Hands over one queued request per call, and leaves data and len untouched when none waits. The
// caller's buffer must hold the whole request. The older interface passes a null len, as it has no
// length to report. Marked maybe_unused because a configuration without transports never calls it.
[[maybe_unused]] kvr_bool Receive(Transport &t, kvr_int8u *data, kvr_int8u *len)
{
  if (t.rx.empty()) return KVR_FALSE;
  Bytes b = t.rx.front();
  t.rx.pop_front();
  std::copy(b.begin(), b.end(), data);
  if (len != nullptr) *len = static_cast<kvr_int8u>(b.size());
  return KVR_TRUE;
}
}  // namespace

}  // namespace fake

using fake::port;

// ---- CPU ----
void CpuInit(void) { fake::Record("CpuInit"); CmIrqDisable(); }
void CpuStartUserProgram(void)
{
  fake::Record("CpuStartUserProgram");
  // Both conditions are needed, and both are off by default: a test must set
  // start_program_succeeds and also nvm_checksum_result. The exception stands for the jump that
  // does not come back; otherwise the call returns, as after a refused start.
  if (port().start_program_succeeds && port().nvm_checksum_result == KVR_TRUE) {
    throw host::ProgramStarted{port().user_prog_base};
  }
#if (BOOT_COM_DEFERRED_INIT_ENABLE > 0)
  ComDeferredInit();
#endif
}
// Copies for real through the memory access functions and serves the watchdog after each byte. It
// leaves no entry of its own in the call list, nor do the interrupt switches, TimerGet and the two
// address getters.
void CpuMemCopy(kvr_addr dest, kvr_addr src, kvr_int16u len)
{
  for (kvr_int16u i = 0; i < len; ++i) {
    MemWrite8(dest + i, MemRead8(src + i));
    CopService();
  }
}
void CpuIrqDisable(void) { CmIrqDisable(); }
void CpuIrqEnable(void) { CmIrqEnable(); }

// ---- NVM ----
void NvmInit(void) { fake::Record("NvmInit"); }
// The bytes are copied into the record, so the caller may reuse its buffer. The call is recorded
// even when the result is set to fail, and no memory is changed.
kvr_bool NvmWrite(kvr_addr addr, kvr_int32u len, kvr_int8u *data)
{
  fake::Record("NvmWrite");
  port().nvm_writes.push_back({addr, fake::Bytes(data, data + len)});
  return port().nvm_write_result;
}
kvr_bool NvmErase(kvr_addr addr, kvr_int32u len)
{
  fake::Record("NvmErase");
  port().nvm_erases.emplace_back(addr, len);
  return port().nvm_erase_result;
}
kvr_bool NvmVerifyChecksum(void) { fake::Record("NvmVerifyChecksum"); return port().nvm_checksum_result; }
kvr_addr NvmGetUserProgBaseAddress(void) { return port().user_prog_base; }
kvr_addr NvmGetUserProgEndAddress(void) { return port().user_prog_end; }
kvr_bool NvmDone(void) { fake::Record("NvmDone"); return port().nvm_done_result; }

// ---- timer ----
void TimerInit(void) { fake::Record("TimerInit"); systick_timer::Start(); }
// The timer operations work on the real millisecond timer besides being recorded, so time-outs in
// the core run on simulated time.
void TimerUpdate(void) { fake::Record("TimerUpdate"); systick_timer::Update(); }
kvr_int32u TimerGet(void) { return systick_timer::Get(); }
void TimerReset(void) { fake::Record("TimerReset"); systick_timer::Stop(); }

// ---- transports ----
#if (BOOT_COM_RS232_ENABLE > 0)
void Rs232Init(void)
{
  fake::Record("Rs232Init");
  ++port().rs232.inits;
  if (port().rs232.on_init) port().rs232.on_init();
}
// The packet is stored before on_tx runs, so the hook can look at it in tx and queue the next
// request in rx.
void Rs232TransmitPacket(kvr_int8u *data, kvr_int8u len)
{
  fake::Record("Rs232TransmitPacket");
  port().rs232.tx.emplace_back(data, data + len);
  if (port().rs232.on_tx) port().rs232.on_tx();
}
#if (BOOT_CORE_VERSION_1_4_0 > 0)
kvr_bool Rs232ReceivePacket(kvr_int8u *data) { fake::Record("Rs232ReceivePacket"); return fake::Receive(port().rs232, data, nullptr); }
#else
// The name is recorded at each poll, including those that find nothing waiting.
kvr_bool Rs232ReceivePacket(kvr_int8u *data, kvr_int8u *len) { fake::Record("Rs232ReceivePacket"); return fake::Receive(port().rs232, data, len); }
#endif
#endif

#if (BOOT_COM_CAN_ENABLE > 0)
void CanInit(void)
{
  fake::Record("CanInit");
  ++port().can.inits;
  if (port().can.on_init) port().can.on_init();
}
void CanTransmitPacket(kvr_int8u *data, kvr_int8u len)
{
  fake::Record("CanTransmitPacket");
  port().can.tx.emplace_back(data, data + len);
  if (port().can.on_tx) port().can.on_tx();
}
#if (BOOT_CORE_VERSION_1_4_0 > 0)
kvr_bool CanReceivePacket(kvr_int8u *data) { fake::Record("CanReceivePacket"); return fake::Receive(port().can, data, nullptr); }
#else
kvr_bool CanReceivePacket(kvr_int8u *data, kvr_int8u *len) { fake::Record("CanReceivePacket"); return fake::Receive(port().can, data, len); }
#endif
#endif

#if (BOOT_COM_USB_ENABLE > 0)
void UsbInit(void)
{
  fake::Record("UsbInit");
  ++port().usb.inits;
  if (port().usb.on_init) port().usb.on_init();
}
void UsbTransmitPacket(kvr_int8u *data, kvr_int8u len)
{
  fake::Record("UsbTransmitPacket");
  port().usb.tx.emplace_back(data, data + len);
  if (port().usb.on_tx) port().usb.on_tx();
}
#if (BOOT_CORE_VERSION_1_4_0 > 0)
kvr_bool UsbReceivePacket(kvr_int8u *data) { fake::Record("UsbReceivePacket"); return fake::Receive(port().usb, data, nullptr); }
#else
kvr_bool UsbReceivePacket(kvr_int8u *data, kvr_int8u *len) { fake::Record("UsbReceivePacket"); return fake::Receive(port().usb, data, len); }
#endif
// Only USB has a free operation, so the frees count of the other transports stays 0.
void UsbFree(void) { fake::Record("UsbFree"); ++port().usb.frees; }
#endif

// ---- board hooks ----
#if (BOOT_COP_HOOKS_ENABLE > 0)
void CopInitHook(void) { fake::Record("CopInitHook"); }
void CopServiceHook(void)
{
  fake::Record("CopServiceHook");
  ++port().cop_service_count;
  // The count is raised first, so a limit of 3 lets three calls through and throws at the fourth,
  // and 0 throws at the first. A negative limit, the default, never throws. The exception carries
  // a test out of a loop that keeps serving the watchdog.
  if (port().cop_service_throw_after >= 0 && port().cop_service_count > port().cop_service_throw_after) {
    throw fake::CopLimit{};
  }
}
#endif
