// Host side of the simulated STM32 chip; see stm32_sim.h. The HAL flash calls are the chip's
// own register code (Target/Lib/stm32/stm32_hal_flash.cpp) running against the flash model.
#include "stm32_sim.h"

#include <memory>

#include "cortexm.h"
#include "host_sim.h"
#include "stm32_flash_regs.h"
#include "stm32_pwr_regs.h"
#include "stm32_rcc_regs.h"
#include "stm32_family.h"
#include "stm32_hal.h"
#include "stm32_hal_flash.h"

namespace host::stm32 {
namespace {


// Where this family keeps its flash size word.
constexpr kvr_addr kFlashSizeWord = (KVR_STM32_FAMILY == KVR_STM32_F0 || KVR_STM32_FAMILY == KVR_STM32_F3)
                                        ? ::stm32::FLASHSIZE_BASE_F0F3
                                    : (KVR_STM32_FAMILY == KVR_STM32_F1) ? ::stm32::FLASHSIZE_BASE_F1
                                    : (KVR_STM32_FAMILY == KVR_STM32_F2 || KVR_STM32_FAMILY == KVR_STM32_F4)
                                        ? ::stm32::FLASHSIZE_BASE_F2F4
                                    : (KVR_STM32_FAMILY == KVR_STM32_F7) ? ::stm32::FLASHSIZE_BASE_F7
                                                                         : ::stm32::FLASHSIZE_BASE_G0L4;
constexpr kvr_addr kSystemWords = kFlashSizeWord & ~0x1FU;
kvr_int8u system_words[0x20];

std::unique_ptr<FlashController> &Controller()
{
  static std::unique_ptr<FlashController> controller;
  return controller;
}

std::unique_ptr<RccModel> &Clocks()
{
  static std::unique_ptr<RccModel> rcc;
  return rcc;
}

std::unique_ptr<PwrModel> &Power()
{
  static std::unique_ptr<PwrModel> pwr;
  return pwr;
}

}  // namespace

Chip &State()
{
  static Chip chip;
  return chip;
}

FlashController &Flash() { return *Controller(); }
RccModel &Rcc() { return *Clocks(); }
PwrModel &Pwr() { return *Power(); }

NorFlash::Geometry ChipFlash(kvr_int32u size_kb) { return FamilyFlash(KVR_STM32_FAMILY, size_kb); }

void Install(NorFlash *flash, kvr_int32u size_kb)
{
  State() = Chip{};
  State().flash = flash;
  State().size_kb = size_kb;
  // Installing again (a new run on the same flash) replaces the registers.
  for (kvr_addr base : {kSystemWords, ::stm32::RCC_F0.base, ::stm32::RCC_F2F4F7.base, ::stm32::PWR_BASE, ::stm32::SYSCFG_BASE_LOW,
                        ::stm32::flash_f0f1f3::FLASH_R_BASE, ::stm32::flash_f2f4f7::FLASH_R_BASE}) {
    host::Unmap(base);
  }
  const kvr_addr size_at = kFlashSizeWord - kSystemWords;
  system_words[size_at] = static_cast<kvr_int8u>(size_kb);
  system_words[size_at + 1U] = static_cast<kvr_int8u>(size_kb >> 8);
  host::MapMemory(kSystemWords, sizeof system_words, system_words, "flash size word");

  Controller() = std::make_unique<FlashController>(*flash, KVR_STM32_FAMILY, size_kb);
  FlashController *fc = Controller().get();
  fc->banks_swapped = [] { return (State().syscfg & ::stm32::SYSCFG_MEMRMP_FB_MODE) != 0U; };
  const kvr_addr regs = fc->Base();
  host::MapDevice(
      regs, 0x400U, [fc, regs](kvr_addr a) { return fc->Read(a - regs); },
      [fc, regs](kvr_addr a, kvr_int32u v) { fc->Write(a - regs, v); }, "FLASH");
  host::HookMemory(
      flash->Base(), [fc](kvr_addr a, unsigned size) { return fc->ArrayRead(a, size); },
      [fc](kvr_addr a, kvr_int32u v, unsigned size) { fc->ArrayWrite(a, v, size); });

  Clocks() = std::make_unique<RccModel>(RccLayoutOf(KVR_STM32_FAMILY));
  RccModel *rcc = Clocks().get();
  const kvr_addr rcc_base = rcc->layout.base;
  host::MapDevice(
      rcc_base, 0x400U, [rcc, rcc_base](kvr_addr a) { return rcc->Read(a - rcc_base); },
      [rcc, rcc_base](kvr_addr a, kvr_int32u v) { rcc->Write(a - rcc_base, v); }, "RCC");
  // A reset pulse of SYSCFG (F1: AFIO) returns its registers to reset.
  rcc->on_reset = [](kvr_addr rstr, kvr_int32u bits) {
    const bool f2f4f7 = KVR_STM32_FAMILY == KVR_STM32_F2 || KVR_STM32_FAMILY == KVR_STM32_F4 || KVR_STM32_FAMILY == KVR_STM32_F7;
    const kvr_int32u bus = (KVR_STM32_FAMILY == KVR_STM32_F0 || KVR_STM32_FAMILY == KVR_STM32_G0) ? ::stm32::RCC_BUS_APB1_GRP2
                                                                                                  : ::stm32::RCC_BUS_APB2_GRP1;
    if (rstr == Rcc().layout.rstr[bus] && (bits & (f2f4f7 ? (1U << 14) : 1U)) != 0U) State().syscfg = 0U;
  };
  Power() = std::make_unique<PwrModel>(KVR_STM32_FAMILY);
  PwrModel *pwr = Power().get();
  host::MapDevice(
      ::stm32::PWR_BASE, 0x400U, [pwr](kvr_addr a) { return pwr->Read(a - ::stm32::PWR_BASE); },
      [pwr](kvr_addr a, kvr_int32u v) { pwr->Write(a - ::stm32::PWR_BASE, v); }, "PWR");
  host::MapDevice(
      ::stm32::SYSCFG_BASE_LOW, 0x400U, [](kvr_addr a) { return a == ::stm32::SYSCFG_CFGR1 ? State().syscfg : 0U; },
      [](kvr_addr a, kvr_int32u v) {
        // Without its clock SYSCFG ignores writes (F0).
        const bool clocked = KVR_STM32_FAMILY != KVR_STM32_F0 ||
                             (Rcc().reg(::stm32::RCC_F0.enr[::stm32::RCC_BUS_APB1_GRP2]) & ::stm32::RCC_APB2ENR_SYSCFGEN) != 0U;
        if (a == ::stm32::SYSCFG_CFGR1 && clocked) State().syscfg = v;
      },
      "SYSCFG");
}

void ResetChip()
{
  host::ResetCore();
  if (Controller()) Controller()->Reset();
  if (Clocks()) Clocks()->Reset();
  if (Power()) Power() = std::make_unique<PwrModel>(KVR_STM32_FAMILY);
}

}  // namespace host::stm32

