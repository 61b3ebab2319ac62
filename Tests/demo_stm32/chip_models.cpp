// The chip of the demo program tests: the simulated STM32 chip of Host/stm32 (flash
// controller, RCC, PWR) with its GPIO models, and the F1 AFIO as a plain register file.
#include "chip_models.h"

#include <memory>

#include "host_sim.h"
#include "kvr_mem.h"
#include "stm32_family.h"
#include "stm32_hal_gpio.h"
#include "stm32_gpio_regs.h"
#include "stm32_sim.h"

namespace prog_test {
namespace {

constexpr kvr_addr kGpioA = kStm32Gpio.port_a;

const Family kFamilies[] = {
    /* F0 */ {0x40021000U, 0x04U, 0U, 0x2CU, 1U << 0, 0x3U, 2, 0x40022000U, kGpioA, 0x14U, false},
    /* G0 */ {0x40021000U, 0x08U, 0x0CU, 0U, 1U << 8, 0x7U, 3, 0x40022000U, kGpioA, 0x14U, false},
    /* F1 */ {0x40021000U, 0x04U, 0U, 0U, 1U << 0, 0x3U, 2, 0x40022000U, kGpioA, 0x0CU, true},
    /* F2 */ {0x40023800U, 0x08U, 0x04U, 0U, 1U << 0, 0x3U, 2, 0x40023C00U, kGpioA, 0x14U, false},
    /* F3 */ {0x40021000U, 0x04U, 0U, 0x2CU, 1U << 0, 0x3U, 2, 0x40022000U, kGpioA, 0x14U, false},
    /* F4 */ {0x40023800U, 0x08U, 0x04U, 0U, 1U << 0, 0x3U, 2, 0x40023C00U, kGpioA, 0x14U, false},
    /* L4 */ {0x40021000U, 0x08U, 0x0CU, 0U, 1U << 8, 0x3U, 2, 0x40022000U, kGpioA, 0x14U, false},
    /* F7 */ {0x40023800U, 0x08U, 0x04U, 0U, 1U << 0, 0x3U, 2, 0x40023C00U, kGpioA, 0x14U, false},
};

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

const Family &ThisFamily() { return kFamilies[KVR_STM32_FAMILY]; }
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
