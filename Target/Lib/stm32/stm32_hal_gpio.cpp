/* The HAL and LL GPIO calls on the port registers of the family the build is for: the F1's
 * CRL/CRH design or the MODER design of the others (stm32_gpio_regs.h). */
#include "stm32_family.h"
#include "stm32_hal_gpio.h"
#include "stm32_rcc_regs.h"
#include "stm32_ll_rcc.h"
#include "kvr_mem.h"

namespace {

// Turns pin masks into register writes on one port. The init calls walk the mask pin by pin and
// pass each selected pin to ConfigurePin or ConfigurePinF1, which change bit fields through Field;
// the LL init translates its record into the same arguments. Level changes go through BSRR
// instead, where one write affects just the named pins. kF1 is tested with a plain if, so both
// register designs must compile for every family. No call here switches on a port clock, so that
// has to happen first.
constexpr bool kF1 = KVR_STM32_FAMILY == KVR_STM32_F1;
/* G0 and L4 return pins to analog mode, the others to input. */
constexpr kvr_int32u kResetMode =
    (KVR_STM32_FAMILY == KVR_STM32_G0 || KVR_STM32_FAMILY == KVR_STM32_L4) ? stm32::gpio::MODE_ANALOG : stm32::gpio::MODE_INPUT;

kvr_addr Base(GPIO_TypeDef *port) { return static_cast<kvr_addr>(reinterpret_cast<uintptr_t>(port)); }
kvr_int32u Rd(GPIO_TypeDef *port, kvr_addr off) { return MemRead32(Base(port) + off); }
void Wr(GPIO_TypeDef *port, kvr_addr off, kvr_int32u v) { MemWrite32(Base(port) + off, v); }
// Read-modify-write of one pin's field: pin 5 with 2 bits gives shift 10 and mask 0xC00. The value
// is masked too, so an oversized one cannot spill into the next pin. Nothing else may change the
// register between the read and the write, or that change is lost.
void Field(GPIO_TypeDef *port, kvr_addr off, kvr_int32u pin, kvr_int32u bits, kvr_int32u value)
{
  const kvr_int32u shift = pin * bits;
  const kvr_int32u mask = ((1U << bits) - 1U) << shift;
  Wr(port, off, (Rd(port, off) & ~mask) | ((value << shift) & mask));
}

/* One pin of the MODER design. The alternate function is set before the mode, so the pin
 * never drives another function's level. */
void ConfigurePin(GPIO_TypeDef *port, kvr_int32u pin, kvr_int32u mode, kvr_int32u otype, kvr_int32u speed,
                  kvr_int32u pull, kvr_int32u af)
{
  using namespace stm32::gpio;
  if (mode == MODE_OUTPUT || mode == MODE_AF) {
    Field(port, OSPEEDR, pin, 2U, speed);
    Field(port, OTYPER, pin, 1U, otype);
  }
  // Eight 4-bit fields fit in each register: pin 10 uses AFRH, field 2, bits 8 to 11.
  if (mode == MODE_AF) Field(port, (pin < 8U) ? AFRL : AFRH, pin % 8U, 4U, af);
  Field(port, PUPDR, pin, 2U, (mode == MODE_ANALOG) ? PULL_NONE : pull);
  Field(port, MODER, pin, 2U, mode);
}

/* One pin of the F1 design: MODE and CNF in CRL (pins 0-7) or CRH (8-15); an input with pull
 * takes its direction from ODR. */
void ConfigurePinF1(GPIO_TypeDef *port, kvr_int32u pin, kvr_int32u hal_mode, kvr_int32u speed, kvr_int32u pull)
{
  using namespace stm32::gpio_f1;
  // Indexed by GPIO_SPEED_FREQ_*; the MODE codes do not rise with speed, and very high shares the
  // 50 MHz code.
  constexpr kvr_int32u kModeOfSpeed[4] = {2U, 1U, 3U, 3U}; /* 2 MHz, 10 MHz, 50 MHz */
  const kvr_int32u kind = hal_mode & 0x3U;
  kvr_int32u cnf = 1U; /* floating input */
  kvr_int32u mode = 0U;
  if (kind == GPIO_MODE_ANALOG) {
    cnf = 0U;
  } else if (kind == GPIO_MODE_INPUT) {
    if (pull != GPIO_NOPULL) {
      cnf = 2U;
      // BSRR sets ODR bits through its low half and clears them through its high half: for pin 3,
      // pull-up writes 0x8 and pull-down 0x80000.
      Wr(port, BSRR, (pull == GPIO_PULLUP) ? (1U << pin) : (1U << (pin + 16U)));
    }
  } else {
    mode = kModeOfSpeed[speed & 3U];
    // Bit 0x10 marks open-drain: GPIO_MODE_AF_OD (0x12) gives CNF 3, and at high speed the pin's
    // field becomes 0xF.
    cnf = ((kind == GPIO_MODE_AF_PP) ? 2U : 0U) | (((hal_mode & 0x10U) != 0U) ? 1U : 0U);
  }
  Field(port, (pin < 8U) ? CRL : CRH, pin % 8U, 4U, (cnf << 2) | mode);
}

kvr_int32u PortIndex(GPIO_TypeDef *port) { return (Base(port) - kStm32Gpio.port_a) / 0x400U; }

} /* namespace */

void HAL_GPIO_Init(GPIO_TypeDef *GPIOx, const GPIO_InitTypeDef *init)
{
  for (kvr_int32u pin = 0U; pin < 16U; ++pin) {
    if ((init->Pin & (1U << pin)) == 0U) continue;
    if (kF1) {
      ConfigurePinF1(GPIOx, pin, init->Mode, init->Speed, init->Pull);
    } else {
      ConfigurePin(GPIOx, pin, init->Mode & 0x3U, (init->Mode & 0x10U) != 0U ? 1U : 0U, init->Speed, init->Pull,
                   init->Alternate);
    }
  }
}

void HAL_GPIO_DeInit(GPIO_TypeDef *GPIOx, uint32_t pins)
{
  for (kvr_int32u pin = 0U; pin < 16U; ++pin) {
    if ((pins & (1U << pin)) == 0U) continue;
    if (kF1) {
      Field(GPIOx, (pin < 8U) ? stm32::gpio_f1::CRL : stm32::gpio_f1::CRH, pin % 8U, 4U, 0x4U);
      // Clears the output latch, which would otherwise still choose the pull direction of a later
      // pulled input.
      Wr(GPIOx, stm32::gpio_f1::BRR, 1U << pin);
    } else {
      using namespace stm32::gpio;
      // The mode goes first here, so the pin has left its alternate function before AFRL or AFRH
      // is cleared to function 0.
      Field(GPIOx, MODER, pin, 2U, kResetMode);
      Field(GPIOx, (pin < 8U) ? AFRL : AFRH, pin % 8U, 4U, 0U);
      Field(GPIOx, PUPDR, pin, 2U, PULL_NONE);
      Field(GPIOx, OTYPER, pin, 1U, 0U);
      Field(GPIOx, OSPEEDR, pin, 2U, 0U);
    }
  }
}

void HAL_GPIO_WritePin(GPIO_TypeDef *GPIOx, uint16_t pins, GPIO_PinState state)
{
  const kvr_addr bsrr = kF1 ? stm32::gpio_f1::BSRR : stm32::gpio::BSRR;
  // The cast comes before the shift because uint16_t promotes to signed int, and pin 15 would land
  // in the sign bit.
  Wr(GPIOx, bsrr, (state == GPIO_PIN_SET) ? pins : ((kvr_int32u)pins << 16));
}

GPIO_PinState HAL_GPIO_ReadPin(GPIO_TypeDef *GPIOx, uint16_t pin)
{
  const kvr_addr idr = kF1 ? stm32::gpio_f1::IDR : stm32::gpio::IDR;
  // With several pins in the mask, one high pin is enough for GPIO_PIN_SET; LL_GPIO_IsInputPinSet
  // needs all of them high.
  return ((Rd(GPIOx, idr) & pin) != 0U) ? GPIO_PIN_SET : GPIO_PIN_RESET;
}

void HAL_GPIO_TogglePin(GPIO_TypeDef *GPIOx, uint16_t pins)
{
  const kvr_addr odr = kF1 ? stm32::gpio_f1::ODR : stm32::gpio::ODR;
  const kvr_addr bsrr = kF1 ? stm32::gpio_f1::BSRR : stm32::gpio::BSRR;
  const kvr_int32u out = Rd(GPIOx, odr);
  // High pins go to the reset half, low ones to the set half: ODR 0x1 with pins 0x3 writes
  // 0x00010002.
  Wr(GPIOx, bsrr, ((out & pins) << 16) | (~out & pins));
}

void LL_GPIO_Init(GPIO_TypeDef *GPIOx, const LL_GPIO_InitTypeDef *init)
{
  for (kvr_int32u pin = 0U; pin < 16U; ++pin) {
    if ((init->Pin & (1U << pin)) == 0U) continue;
    if (kF1) {
      const kvr_int32u hal_mode = (init->Mode == LL_GPIO_MODE_OUTPUT)      ? GPIO_MODE_OUTPUT_PP
                                  : (init->Mode == LL_GPIO_MODE_ALTERNATE) ? GPIO_MODE_AF_PP
                                                                           : init->Mode;
      ConfigurePinF1(GPIOx, pin, hal_mode | ((init->OutputType != 0U) ? 0x10U : 0U), init->Speed, init->Pull);
    } else {
      ConfigurePin(GPIOx, pin, init->Mode, init->OutputType, init->Speed, init->Pull, init->Alternate);
    }
  }
}

void LL_GPIO_DeInit(GPIO_TypeDef *GPIOx)
{
  const kvr_int32u bit = 1U << (kStm32Gpio.reset_bit0 + PortIndex(GPIOx));
  constexpr const stm32::tRccLayout &R = kStm32Rcc;
  const kvr_addr rstr = R.base + R.rstr[kStm32Gpio.reset_bus];
  // Setting the bit holds the whole port in reset until the next line clears it, so all its pins
  // lose their configuration.
  MemWrite32(rstr, MemRead32(rstr) | bit);
  MemWrite32(rstr, MemRead32(rstr) & ~bit);
}

void LL_GPIO_SetOutputPin(GPIO_TypeDef *GPIOx, uint32_t pins) { HAL_GPIO_WritePin(GPIOx, (uint16_t)pins, GPIO_PIN_SET); }
void LL_GPIO_ResetOutputPin(GPIO_TypeDef *GPIOx, uint32_t pins) { HAL_GPIO_WritePin(GPIOx, (uint16_t)pins, GPIO_PIN_RESET); }
uint32_t LL_GPIO_IsInputPinSet(GPIO_TypeDef *GPIOx, uint32_t pins)
{
  const kvr_addr idr = kF1 ? stm32::gpio_f1::IDR : stm32::gpio::IDR;
  return (Rd(GPIOx, idr) & pins) == pins;
}

#if (KVR_STM32_FAMILY == KVR_STM32_F1)
void Stm32AfioRemapCan(uint32_t remap)
{
  using namespace stm32::gpio_f1;
  /* SWJ_CFG reads back undefined: written as 0 (full debug port, the reset setting). */
  const kvr_addr mapr = AFIO_BASE + AFIO_MAPR;
  // Each call rewrites SWJ_CFG, so a setting that frees debug pins must be made afterwards.
  const kvr_int32u keep = MemRead32(mapr) & ~(AFIO_MAPR_CAN_REMAP | AFIO_MAPR_SWJ_CFG);
  MemWrite32(mapr, keep | ((remap << AFIO_MAPR_CAN_REMAP_SHIFT) & AFIO_MAPR_CAN_REMAP));
}
#endif
