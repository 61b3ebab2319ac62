// The chip of the demo program tests: RCC, PWR and GPIO models of Host/stm32, flash latency
// and AFIO as plain registers here.
#include "chip_models.h"

#include <memory>

#include "host_sim.h"
#include "kvr_mem.h"
#include "stm32_family.h"
#include "stm32_hal_gpio.h"
#include "stm32_pwr_regs.h"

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
std::unique_ptr<host::stm32::RccModel> rcc;
std::unique_ptr<host::stm32::PwrModel> pwr;

void Map(kvr_addr base, RegFile *regs, kvr_int32u (*read)(RegFile &, kvr_addr), void (*write)(RegFile &, kvr_addr, kvr_int32u),
         const char *name)
{
  host::Unmap(base);
  host::MapDevice(
      base, 0x400U, [regs, base, read](kvr_addr a) { return read(*regs, (a - base) / 4U); },
      [regs, base, write](kvr_addr a, kvr_int32u v) { write(*regs, (a - base) / 4U, v); }, name);
}

kvr_int32u Plain(RegFile &r, kvr_addr i) { return r[i]; }
void SetPlain(RegFile &r, kvr_addr i, kvr_int32u v) { r[i] = v; }

}  // namespace

const Family &ThisFamily() { return kFamilies[KVR_STM32_FAMILY]; }
Chip &State() { return chip; }

Chip &InstallChip()
{
  const Family &f = ThisFamily();
  chip = Chip{};
  rcc = std::make_unique<host::stm32::RccModel>(host::stm32::RccLayoutOf(KVR_STM32_FAMILY));
  pwr = std::make_unique<host::stm32::PwrModel>(KVR_STM32_FAMILY);
  chip.rcc = rcc.get();
  chip.pwr = pwr.get();
  host::Unmap(f.rcc);
  host::MapDevice(
      f.rcc, 0x400U, [m = rcc.get(), b = f.rcc](kvr_addr a) { return m->Read(a - b); },
      [m = rcc.get(), b = f.rcc](kvr_addr a, kvr_int32u v) { m->Write(a - b, v); }, "RCC");
  constexpr kvr_addr kPwr = ::stm32::PWR_BASE;
  host::Unmap(kPwr);
  host::MapDevice(
      kPwr, 0x400U, [m = pwr.get()](kvr_addr a) { return m->Read(a - kPwr); },
      [m = pwr.get()](kvr_addr a, kvr_int32u v) { m->Write(a - kPwr, v); }, "PWR");
  if (f.f1) chip.acr[0] = 0x30U;  // prefetch on
  Map(f.flash_acr, &chip.acr, Plain, SetPlain, "FLASH");
  if (f.f1) Map(0x40010000U, &chip.afio, Plain, SetPlain, "AFIO");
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
