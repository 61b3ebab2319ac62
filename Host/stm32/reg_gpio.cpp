// Register model of an STM32 GPIO port; see reg_gpio.h.
#include "reg_gpio.h"

namespace host::stm32 {
namespace {
namespace g = ::stm32::gpio;
namespace f1 = ::stm32::gpio_f1;
}  // namespace

// Only a reference to the layout is kept, so it must outlive the model.
GpioModel::GpioModel(const ::stm32::tGpioLayout &l, kvr_int32u p) : layout(l), port(p)
{
  // A zero-filled array would mean that every pin is pulled low from outside. Reset leaves these
  // levels alone, as they belong to the circuit and not to the chip.
  outside.fill(-1);
  Reset();
}

void GpioModel::Reset()
{
  for (auto &r : regs) r = 0U;
  if (layout.f1_design) {
    regs[f1::CRL / 4U] = f1::CR_RESET;
    regs[f1::CRH / 4U] = f1::CR_RESET;
    return;
  }
  // Ports 0 and 1 have reset values of their own; the others share the general one.
  regs[g::MODER / 4U] = (port == 0U) ? layout.moder_reset_a : (port == 1U) ? layout.moder_reset_b : layout.moder_reset;
  regs[g::PUPDR / 4U] = (port == 0U) ? layout.pupdr_reset_a : (port == 1U) ? layout.pupdr_reset_b : 0U;
  regs[g::OSPEEDR / 4U] = (port == 0U) ? layout.ospeedr_reset_a : (port == 1U) ? layout.ospeedr_reset_b : 0U;
}

GpioModel::Kind GpioModel::KindOf(unsigned pin) const
{
  if (layout.f1_design) {
    // Four bits per pin: mode in the low two, configuration in the high two. Pin 10 is in CRH at
    // shift 8; a value of 0xB there has mode 3 and configuration 2, so it is an alternate output.
    const kvr_int32u bits = (regs[(pin < 8U ? f1::CRL : f1::CRH) / 4U] >> (4U * (pin % 8U))) & 0xFU;
    if ((bits & 3U) == 0U) return ((bits >> 2) == 0U) ? Kind::kAnalog : Kind::kInput;
    return ((bits >> 2) >= 2U) ? Kind::kAlternate : Kind::kOutput;
  }
  switch ((regs[g::MODER / 4U] >> (2U * pin)) & 3U) {
    case g::MODE_INPUT: return Kind::kInput;
    case g::MODE_OUTPUT: return Kind::kOutput;
    case g::MODE_AF: return Kind::kAlternate;
    default: return Kind::kAnalog;
  }
}

bool GpioModel::OpenDrain(unsigned pin) const
{
  if (layout.f1_design) return ((regs[(pin < 8U ? f1::CRL : f1::CRH) / 4U] >> (4U * (pin % 8U) + 2U)) & 1U) != 0U;
  return ((regs[g::OTYPER / 4U] >> pin) & 1U) != 0U;
}

kvr_int32u GpioModel::Pull(unsigned pin) const
{
  if (layout.f1_design) {
    const kvr_int32u cnf = (regs[(pin < 8U ? f1::CRL : f1::CRH) / 4U] >> (4U * (pin % 8U) + 2U)) & 3U;
    // On F1 only an input with configuration 2 has a pull; ODR then gives its direction.
    if (KindOf(pin) != Kind::kInput || cnf != 2U) return g::PULL_NONE;
    return ((regs[f1::ODR / 4U] >> pin) & 1U) != 0U ? g::PULL_UP : g::PULL_DOWN;
  }
  return (regs[g::PUPDR / 4U] >> (2U * pin)) & 3U;
}

kvr_int32u GpioModel::Alternate(unsigned pin) const
{
  if (layout.f1_design) return 0U;
  return (regs[(pin < 8U ? g::AFRL : g::AFRH) / 4U] >> (4U * (pin % 8U))) & 0xFU;
}

bool GpioModel::Level(unsigned pin) const { return ((Idr() >> pin) & 1U) != 0U; }

// Worked out afresh on each call, so a change of `outside` shows at the next read.
kvr_int32u GpioModel::Idr() const
{
  const kvr_int32u odr = regs[(layout.f1_design ? f1::ODR : g::ODR) / 4U];
  kvr_int32u idr = 0U;
  for (unsigned pin = 0U; pin < 16U; ++pin) {
    bool level = false;
    switch (KindOf(pin)) {
      case Kind::kAnalog: level = false; break;
      case Kind::kOutput:
        // An open-drain output at 1 lets the outside (or nothing: high) decide.
        level = ((odr >> pin) & 1U) != 0U && !(OpenDrain(pin) && outside[pin] == 0);
        break;
      case Kind::kAlternate:
      case Kind::kInput:
        // Alternate pins are treated like inputs, as no peripheral drives them here. Undriven pins
        // without a pull-up read 0.
        level = (outside[pin] >= 0) ? (outside[pin] != 0) : (Pull(pin) == g::PULL_UP);
        break;
    }
    if (level) idr |= 1U << pin;
  }
  return idr;
}

kvr_int32u GpioModel::Read(kvr_addr offset)
{
  if (offset == (layout.f1_design ? f1::IDR : g::IDR)) return Idr();
  if (offset == (layout.f1_design ? f1::BSRR : g::BSRR) || offset == (layout.f1_design ? f1::BRR : g::BRR)) return 0U;
  return (offset / 4U < 11U) ? regs[offset / 4U] : 0U;
}

void GpioModel::Write(kvr_addr offset, kvr_int32u value)
{
  // The full input state is compared, so a change of mode or pull is reported as well as an ODR
  // change. Changes made to `outside` raise no call.
  const kvr_int32u before = on_change ? Idr() : 0U;
  WriteReg(offset, value);
  if (!on_change) return;
  const kvr_int32u changed = before ^ Idr();
  for (unsigned pin = 0U; pin < 16U; ++pin) {
    if (((changed >> pin) & 1U) != 0U) on_change(pin, Level(pin));
  }
}

void GpioModel::WriteReg(kvr_addr offset, kvr_int32u value)
{
  kvr_int32u &odr = regs[(layout.f1_design ? f1::ODR : g::ODR) / 4U];
  // BSRR and BRR act on ODR and are not stored. BSRR 0x00010001 asks for both on pin 0 and leaves
  // it at 1.
  if (offset == (layout.f1_design ? f1::BSRR : g::BSRR)) {
    // Set wins over reset for the same pin.
    odr = (odr & ~(value >> 16)) | (value & 0xFFFFU);
  } else if (offset == (layout.f1_design ? f1::BRR : g::BRR)) {
    odr &= ~(value & 0xFFFFU);
  } else if (offset == (layout.f1_design ? f1::IDR : g::IDR)) {
    // read-only
  } else if (offset / 4U < 11U) {
    regs[offset / 4U] = (offset == (layout.f1_design ? f1::ODR : g::ODR)) ? (value & 0xFFFFU) : value;
  }
}

}  // namespace host::stm32
