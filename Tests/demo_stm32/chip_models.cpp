// RCC, flash latency, PWR and GPIO models for the demo program tests.
#include "chip_models.h"

#include "host_sim.h"
#include "stm32_family.h"

namespace prog_test {
namespace {

constexpr kvr_addr kGpioA =
#if (KVR_STM32_FAMILY == KVR_STM32_F1)
    0x40010800U;
#elif (KVR_STM32_FAMILY == KVR_STM32_F2) || (KVR_STM32_FAMILY == KVR_STM32_F4) || (KVR_STM32_FAMILY == KVR_STM32_F7)
    0x40020000U;
#elif (KVR_STM32_FAMILY == KVR_STM32_G0)
    0x50000000U;
#else
    0x48000000U;
#endif

const Family kFamilies[] = {
    /* F0 */ {0x40021000U, 0x04U, 0U, 0x2CU, 0x00000083U, 0U, 0x3U, 2, 0x40022000U, kGpioA, 0x14U, false},
    /* G0 */ {0x40021000U, 0x08U, 0x0CU, 0U, 0x00000500U, 0x00001000U, 0x7U, 3, 0x40022000U, kGpioA, 0x14U, false},
    /* F1 */ {0x40021000U, 0x04U, 0U, 0U, 0x00000083U, 0U, 0x3U, 2, 0x40022000U, kGpioA, 0x0CU, true},
    /* F2 */ {0x40023800U, 0x08U, 0x04U, 0U, 0x00000083U, 0x24003010U, 0x3U, 2, 0x40023C00U, kGpioA, 0x14U, false},
    /* F3 */ {0x40021000U, 0x04U, 0U, 0x2CU, 0x00000083U, 0U, 0x3U, 2, 0x40022000U, kGpioA, 0x14U, false},
    /* F4 */ {0x40023800U, 0x08U, 0x04U, 0U, 0x00000083U, 0x24003010U, 0x3U, 2, 0x40023C00U, kGpioA, 0x14U, false},
    /* L4 */ {0x40021000U, 0x08U, 0x0CU, 0U, 0x00000063U, 0x00001000U, 0x3U, 2, 0x40022000U, kGpioA, 0x14U, false},
    /* F7 */ {0x40023800U, 0x08U, 0x04U, 0U, 0x00000083U, 0x24003010U, 0x3U, 2, 0x40023C00U, kGpioA, 0x14U, false},
};

constexpr bool kL4orG0 = (KVR_STM32_FAMILY == KVR_STM32_L4) || (KVR_STM32_FAMILY == KVR_STM32_G0);
constexpr kvr_int32u kHsiOn = kL4orG0 ? (1U << 8) : (1U << 0);
constexpr kvr_int32u kHsiRdy = kL4orG0 ? (1U << 10) : (1U << 1);

Chip chip;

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

void RccWrite(RegFile &r, kvr_addr i, kvr_int32u v)
{
  const Family &f = ThisFamily();
  const bool pll_on = (r[0] & (1U << 24)) != 0U;
  const kvr_int32u pll_fields = (f.pllcfgr != 0U) ? 0xFFFFFFFFU : 0x003F8000U;
  const kvr_addr pll_reg = ((f.pllcfgr != 0U) ? f.pllcfgr : f.cfgr) / 4U;
  if (pll_on && (i == pll_reg) && (((r[i] ^ v) & pll_fields) != 0U)) chip.pll_changed_while_on = true;
  if (pll_on && (i == f.cfgr2 / 4U) && (f.cfgr2 != 0U) && (((r[i] ^ v) & 0xFU) != 0U)) chip.pll_changed_while_on = true;
  r[i] = v;
  if (i == 0U) {
    // Ready flags follow their oscillators at once.
    kvr_int32u cr = v & ~(kHsiRdy | (1U << 17) | (1U << 25));
    if ((v & kHsiOn) != 0U) cr |= kHsiRdy;
    if ((v & (1U << 16)) != 0U) cr |= 1U << 17;
    if ((v & (1U << 24)) != 0U) cr |= 1U << 25;
    if (KVR_STM32_FAMILY == KVR_STM32_L4 && (v & 1U) != 0U) cr |= 1U << 1;  // MSI
    r[0] = cr;
  } else if (i == f.cfgr / 4U) {
    r[i] = (v & ~(f.sw_mask << f.sws_shift)) | ((v & f.sw_mask) << f.sws_shift);
  }
}

kvr_int32u PwrRead(RegFile &r, kvr_addr i)
{
  if (i == 1U) {  // F7 CSR1: over-drive ready flags follow CR1's requests
    return (KVR_STM32_FAMILY == KVR_STM32_F7) ? (r[0] & (3U << 16)) : r[1];
  }
  return (i == 5U) ? 0U : r[i];  // SR2: the regulator has settled
}

kvr_int32u GpioRead(RegFile &r, kvr_addr i)
{
  const kvr_addr bsrr = ThisFamily().f1 ? 4U : 6U;
  return (i == bsrr) ? 0U : r[i];
}

void GpioWrite(RegFile &r, kvr_addr i, kvr_int32u v)
{
  const Family &f = ThisFamily();
  const kvr_addr bsrr = f.f1 ? 4U : 6U;
  if (i == bsrr) {
    kvr_int32u &odr = r[f.odr / 4U];
    odr = (odr & ~(v >> 16)) | (v & 0xFFFFU);
    return;
  }
  r[i] = v;
}

}  // namespace

const Family &ThisFamily() { return kFamilies[KVR_STM32_FAMILY]; }
Chip &State() { return chip; }

Chip &InstallChip()
{
  const Family &f = ThisFamily();
  chip = Chip{};
  chip.rcc[0] = f.cr_reset;
  if (f.pllcfgr != 0U) chip.rcc[f.pllcfgr / 4U] = f.pllcfgr_reset;
  if (f.f1) chip.acr[0] = 0x30U;  // prefetch on
  Map(f.rcc, &chip.rcc, Plain, RccWrite, "RCC");
  Map(f.flash_acr, &chip.acr, Plain, SetPlain, "FLASH");
  Map(0x40007000U, &chip.pwr, PwrRead, SetPlain, "PWR");
  if (f.f1) Map(0x40010000U, &chip.afio, Plain, SetPlain, "AFIO");
  for (unsigned p = 0; p < chip.gpio.size(); p++) {
    if (f.f1) chip.gpio[p][0] = chip.gpio[p][1] = 0x44444444U;
    Map(f.gpioa + 0x400U * p, &chip.gpio[p], GpioRead, GpioWrite, "GPIO");
  }
  return chip;
}

kvr_int32u Rcc(kvr_addr offset) { return chip.rcc[offset / 4U]; }
void SetRcc(kvr_addr offset, kvr_int32u value) { chip.rcc[offset / 4U] = value; }
kvr_int32u GpioOdr(unsigned port) { return chip.gpio[port][ThisFamily().odr / 4U]; }
kvr_int32u GpioReg(unsigned port, kvr_addr offset) { return chip.gpio[port][offset / 4U]; }

}  // namespace prog_test
