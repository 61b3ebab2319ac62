// Arbitrary bus traffic into the STM32 USB path (register model, PCD driver, USB device
// library, bulk class, transport): SETUP packets, OUT data on any endpoint, IN tokens, bus
// resets and frames in any order and at any address. Nothing may read or write outside its
// buffers, and afterwards a bus reset must bring the device back to a clean enumeration.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "boot.h"
#include "host_sim.h"
#include "kvr_mem.h"
#include "reg_otg.h"
#include "reg_usb.h"
#include "usb.h"
#include "usb_board.h"
#include "usb_host.h"

extern const tUsbBoard usbBoard = {0x0110U, 0x0100U, 0U, "00000000050C", KVR_FUZZ_ENDPOINTS, 0U, 2U};

namespace {
host::stm32::UsbFsRegs *fs_model;
kvr_int32u now;

void Poll()
{
  static kvr_int8u data[64];
  kvr_int8u len = 0U;
  (void)UsbReceivePacket(data, &len);
}
}  // namespace

void UsbConnectHook(kvr_bool connect)
{
  if (fs_model != nullptr) fs_model->pullup = (connect == KVR_TRUE);
}
void UsbEnterLowPowerModeHook(void) {}
void UsbLeaveLowPowerModeHook(void) {}
void BackDoorSetExtension(kvr_int32u) {}
kvr_int32u BackDoorGetExtension(void) { return 0U; }
void CopService(void) {}
kvr_int32u TimerGet(void) { return now++; }
uint32_t HAL_GetTick(void) { return TimerGet(); }
void CpuMemCopy(kvr_addr dest, kvr_addr src, kvr_int16u len)
{
  for (kvr_int16u i = 0U; i < len; i++) MemWrite8(dest + i, MemRead8(src + i));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *in, std::size_t size)
{
#if KVR_FUZZ_OTG
  fs_model = nullptr;
  host::UsbBus *bus = &host::stm32::InstallOtgFsRegs(KVR_FUZZ_ENDPOINTS);
#else
  fs_model = &host::stm32::InstallUsbFsRegs();
  host::UsbBus *bus = fs_model;
#endif
  UsbInit();
  host::UsbHost usb(*bus, Poll, 20);
  std::size_t at = 0;
  auto next = [&]() -> std::uint8_t { return at < size ? in[at++] : 0U; };
  std::uint8_t addr = 0U;
  while (at < size) {
    const std::uint8_t op = next();
    switch (op % 8U) {
      case 0: bus->BusReset(); addr = 0U; break;
      case 1: bus->StartOfFrame(); break;
      case 2: {
        host::UsbSetup s;
        for (auto &b : s) b = next();
        (void)bus->Setup(addr, s);
        break;
      }
      case 3: {
        const std::uint8_t ep = next() % 4U;
        std::vector<std::uint8_t> data(next() % 72U);
        for (auto &b : data) b = next();
        (void)bus->Out(addr, ep, data);
        break;
      }
      case 4: {
        std::vector<std::uint8_t> data;
        (void)bus->In(addr, next() % 4U, &data);
        break;
      }
      case 5: addr = next() & 0x7FU; break;
      case 6: {
        // A well-formed request, so that the fuzzer reaches the configured state.
        const std::uint8_t which = next() % 3U;
        usb.set_address(addr);
        if (which == 0U) (void)usb.Control({0x00, 0x05, static_cast<std::uint16_t>(addr + 1U), 0, 0});
        if (which == 0U) addr = static_cast<std::uint8_t>((addr + 1U) & 0x7FU);
        if (which == 1U) (void)usb.Control({0x00, 0x09, 1, 0, 0});
        if (which == 2U) (void)usb.Control({0x80, 0x06, 0x0200, 0, 32});
        break;
      }
      default: break;
    }
    Poll();
  }
  // Whatever came before, a reset gives a device that enumerates.
  host::UsbHost clean(*bus, Poll, 50);
  if (!clean.Enumerate(9U).ok) __builtin_trap();
#if KVR_FUZZ_OTG
  host::stm32::ResetOtgFsRegs();
#else
  host::stm32::ResetUsbFsRegs();
#endif
  return 0;
}
