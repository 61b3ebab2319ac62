#include "ti_host.h"

#include <memory>
#include <stdexcept>

#include "host_sim.h"

namespace host::ti {
namespace {
std::unique_ptr<Lm3sPeripherals> &Current()
{
  static std::unique_ptr<Lm3sPeripherals> chip;
  return chip;
}
}  // namespace

Lm3sPeripherals &Chip()
{
  if (!Current()) ResetPeripherals();
  return *Current();
}

UartModel &Uart0() { return Chip().uart0; }
GpioModel &Gpio() { return Chip().gpio; }
SsiModel &Ssi0() { return Chip().ssi0; }
void SetFlash(NorFlash *flash) { Chip().flash_ctrl.flash = flash; }

int GpioPortIndex(kvr_addr base)
{
  for (int p = 0; p < kGpioPorts; ++p) {
    if (GpioPortBase(p) == base) return p;
  }
  throw std::invalid_argument("not a GPIO port base address");
}

void ResetPeripherals()
{
  if (Current()) UnmapDevices(Current()->Devices());
  Current() = std::make_unique<Lm3sPeripherals>();
  Lm3sPeripherals &chip = *Current();
  chip.sysctl.on_clock = [](kvr_int32u hz) { SetCoreClockHz(hz); };
  SetCoreClockHz(chip.sysctl.ClockHz());
  MapDevices(chip.Devices());
}

}  // namespace host::ti
