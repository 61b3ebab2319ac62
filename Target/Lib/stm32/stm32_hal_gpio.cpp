/* HAL GPIO calls on the chip's port registers. */
#include "kvr_mem.h"
#include "stm32_hal_gpio.h"

namespace {
constexpr bool kF1 = (KVR_STM32_FAMILY == KVR_STM32_F1);
constexpr bool kNoVeryHigh = kF1 || (KVR_STM32_FAMILY == KVR_STM32_F0) || (KVR_STM32_FAMILY == KVR_STM32_F3);

/* F1: CRL 0x00, CRH 0x04, ODR 0x0C, BSRR 0x10. Others: MODER 0x00, OTYPER 0x04, OSPEEDR
 * 0x08, PUPDR 0x0C, BSRR 0x18, AFRL 0x20, AFRH 0x24. */
constexpr kvr_addr kCrl = 0x00U, kOdrF1 = 0x0CU;
constexpr kvr_addr kModer = 0x00U, kOtyper = 0x04U, kOspeedr = 0x08U, kPupdr = 0x0CU, kAfrl = 0x20U;
constexpr kvr_addr kBsrr = kF1 ? 0x10U : 0x18U;

/* AFIO MAPR: CAN_REMAP 14:13 and SWJ_CFG 26:24. */
constexpr kvr_addr kAfioMapr = 0x40010004U;
constexpr uint32_t kMaprCanRemap = 0x3U << 13, kMaprCanRemap2 = 0x2U << 13, kMaprSwjCfg = 0x7U << 24;

kvr_addr Base(GPIO_TypeDef *port) { return static_cast<kvr_addr>(reinterpret_cast<uintptr_t>(port)); }
void Modify(kvr_addr addr, uint32_t clear, uint32_t set) { MemWrite32(addr, (MemRead32(addr) & ~clear) | set); }

/* F1 four-bit field: MODE 1:0 (00 input, 01 10 MHz, 10 2 MHz, 11 50 MHz), CNF 3:2. */
uint32_t F1Field(const GPIO_InitTypeDef *init)
{
  constexpr uint32_t kModeBySpeed[4] = {0x2U, 0x1U, 0x3U, 0x3U};
  switch (init->Mode) {
    case GPIO_MODE_OUTPUT_PP: return kModeBySpeed[init->Speed & 0x3U];
    case GPIO_MODE_AF_PP: return (0x2U << 2) | kModeBySpeed[init->Speed & 0x3U];
    case GPIO_MODE_ANALOG: return 0x0U;
    default: return (init->Pull == GPIO_NOPULL) ? (0x1U << 2) : (0x2U << 2); /* floating or with pull */
  }
}

void InitF1Pin(kvr_addr base, uint32_t pin, const GPIO_InitTypeDef *init)
{
  const kvr_addr cr = base + kCrl + ((pin >= 8U) ? 4U : 0U);
  const uint32_t shift = 4U * (pin % 8U);
  Modify(cr, 0xFU << shift, F1Field(init) << shift);
  if ((init->Mode == GPIO_MODE_INPUT) && (init->Pull != GPIO_NOPULL)) {
    /* The output latch picks the pull: 1 up, 0 down. */
    Modify(base + kOdrF1, 1U << pin, (init->Pull == GPIO_PULLUP) ? (1U << pin) : 0U);
  }
}

void InitPin(kvr_addr base, uint32_t pin, const GPIO_InitTypeDef *init)
{
  const uint32_t two = 2U * pin;
  if ((init->Mode == GPIO_MODE_OUTPUT_PP) || (init->Mode == GPIO_MODE_AF_PP)) {
    const uint32_t speed = (kNoVeryHigh && (init->Speed == GPIO_SPEED_FREQ_VERY_HIGH)) ? 0x3U : (init->Speed & 0x3U);
    const uint32_t code = (kNoVeryHigh && (speed == GPIO_SPEED_FREQ_HIGH)) ? 0x3U : speed;
    Modify(base + kOspeedr, 0x3U << two, code << two);
    Modify(base + kOtyper, 1U << pin, 0U); /* push-pull */
  }
  Modify(base + kPupdr, 0x3U << two, (init->Pull & 0x3U) << two);
  if (init->Mode == GPIO_MODE_AF_PP) {
    /* The function is chosen before the pin becomes alternate. */
    const kvr_addr afr = base + kAfrl + ((pin >= 8U) ? 4U : 0U);
    const uint32_t four = 4U * (pin % 8U);
    Modify(afr, 0xFU << four, (init->Alternate & 0xFU) << four);
  }
  const uint32_t moder = (init->Mode == GPIO_MODE_OUTPUT_PP) ? 0x1U : init->Mode;
  Modify(base + kModer, 0x3U << two, moder << two);
}
} /* namespace */

void HAL_GPIO_Init(GPIO_TypeDef *GPIOx, const GPIO_InitTypeDef *init)
{
  const kvr_addr base = Base(GPIOx);
  for (uint32_t pin = 0U; pin < 16U; pin++) {
    if ((init->Pin & (1U << pin)) == 0U) {
      continue;
    }
    if (kF1) {
      InitF1Pin(base, pin, init);
    } else {
      InitPin(base, pin, init);
    }
  }
}

void HAL_GPIO_WritePin(GPIO_TypeDef *GPIOx, uint16_t pin, GPIO_PinState state)
{
  MemWrite32(Base(GPIOx) + kBsrr, (state == GPIO_PIN_SET) ? (uint32_t)pin : ((uint32_t)pin << 16));
}

void HAL_AFIO_REMAP_CAN1_2(void)
{
  Modify(kAfioMapr, kMaprCanRemap | kMaprSwjCfg, kMaprCanRemap2);
}
