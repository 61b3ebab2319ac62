// The chip of the demo program tests: the simulated STM32 chip of Host/stm32 (flash
// controller, RCC, PWR) with its GPIO models, and the F1 AFIO as a plain register file.
#include "chip_models.h"

#include <memory>

#include "host_sim.h"
#include "kvr_mem.h"
#include "stm32_family.h"
#include "stm32_hal_gpio.h"
#include "stm32_flash_regs.h"
#include "stm32_gpio_regs.h"
#include "stm32_ll_rcc.h"
#include "stm32_sim.h"

namespace prog_test {
namespace {

Chip chip;
// Enough flash for every family's erase layout; the programs never write it.
constexpr kvr_int32u kFlashKb = 128U;
// Kept to the end of the process: the memory map it leaves on destruction goes first.
host::NorFlash *flash = nullptr;

// A plain register file: reads return what was written.
void MapPlain(kvr_addr base, RegFile *regs, const char *name)
{
  host::Unmap(base);
  host::MapDevice(
      base, 0x400U, [regs, base](kvr_addr a) { return (*regs)[(a - base) / 4U]; },
      [regs, base](kvr_addr a, kvr_int32u v) { (*regs)[(a - base) / 4U] = v; }, name);
}

}  // namespace

const Family &ThisFamily()
{
  // The family's register layouts of the STM32 layer; absent registers as offset 0.
  static const Family family = [] {
    const ::stm32::tRccLayout &r = kStm32Rcc;
    const auto present = [](kvr_addr offset) { return (offset == ::stm32::RCC_NONE) ? 0U : offset; };
    const bool sectors = KVR_STM32_FAMILY == KVR_STM32_F2 || KVR_STM32_FAMILY == KVR_STM32_F4 || KVR_STM32_FAMILY == KVR_STM32_F7;
    const bool g0l4 = KVR_STM32_FAMILY == KVR_STM32_G0 || KVR_STM32_FAMILY == KVR_STM32_L4;
    const kvr_addr acr = sectors ? ::stm32::flash_f2f4f7::FLASH_R_BASE + ::stm32::flash_f2f4f7::ACR
                         : g0l4  ? ::stm32::flash_g0l4::FLASH_R_BASE + ::stm32::flash_g0l4::ACR
                                 : ::stm32::flash_f0f1f3::FLASH_R_BASE + ::stm32::flash_f0f1f3::ACR;
    const bool f1 = kStm32Gpio.f1_design;
    return Family{r.base, r.cfgr, present(r.pllcfgr), present(r.cfgr2), r.hsion, r.sw_mask, r.sws_shift, acr,
                  kStm32Gpio.port_a, f1 ? ::stm32::gpio_f1::ODR : ::stm32::gpio::ODR, f1};
  }();
  return family;
}
Chip &State() { return chip; }

Chip &InstallChip()
{
  const Family &f = ThisFamily();
  chip = Chip{};
  delete flash;  // the previous run's flash leaves the memory map before the new one enters
  flash = new host::NorFlash(host::stm32::ChipFlash(kFlashKb), "flash");
  host::stm32::Install(flash, kFlashKb);
  chip.rcc = &host::stm32::Rcc();
  chip.pwr = &host::stm32::Pwr();
  if (f.f1) MapPlain(::stm32::gpio_f1::AFIO_BASE, &chip.afio, "AFIO");
  for (kvr_int32u p = 0U; p < chip.gpio.size(); p++) {
    chip.gpio[p] = std::make_unique<host::stm32::GpioModel>(kStm32Gpio, p);
    host::stm32::GpioModel *m = chip.gpio[p].get();
    const kvr_addr base = f.gpioa + 0x400U * p;
    host::Unmap(base);
    host::MapDevice(
        base, 0x400U, [m, base](kvr_addr a) { return m->Read(a - base); },
        [m, base](kvr_addr a, kvr_int32u v) { m->Write(a - base, v); }, "GPIO");
  }
  return chip;
}

kvr_int32u Rcc(kvr_addr offset) { return chip.rcc->reg(offset); }
void WriteRcc(kvr_addr offset, kvr_int32u value) { MemWrite32(ThisFamily().rcc + offset, value); }
kvr_int32u GpioOdr(unsigned port) { return chip.gpio[port]->regs[ThisFamily().odr / 4U]; }
kvr_int32u GpioReg(unsigned port, kvr_addr offset) { return chip.gpio[port]->regs[offset / 4U]; }

}  // namespace prog_test
