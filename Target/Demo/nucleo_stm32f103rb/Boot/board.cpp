/* Nucleo-F103RB board tables: 72 MHz from the 8 MHz external clock; the LED PA5, the
 * push-button PC13 and USART2 pins. */
#include "stm32_board.h"

namespace rcc = stm32::rcc_f1;

/* HSE bypass /1 x 9: 72 MHz. */
extern constexpr tStm32ClockTree boardClockTree = {
  LL_FLASH_LATENCY_2, 0U, tStm32Osc::kHseBypass,
  LL_RCC_PLLSOURCE_HSE, 1U, 9U, 0U, 0U,
  LL_RCC_SYSCLK_DIV_1, LL_RCC_APB1_DIV_2, LL_RCC_APB2_DIV_1, KVR_FALSE, 72000000U,
};

namespace {
constexpr tStm32Clock kClocks[] = {
  STM32_CLOCK(APB2_GRP1, rcc::APB2ENR_AFIOEN),  STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_PWREN),
  STM32_CLOCK(APB2_GRP1, rcc::APB2ENR_IOPAEN), STM32_CLOCK(APB2_GRP1, rcc::APB2ENR_IOPCEN),
  STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_USART2EN),
};
constexpr tStm32PinSetup kPins[] = {
  {GPIOA_BASE, Stm32Output(GPIO_PIN_5)},    /* LED */
  {GPIOC_BASE, Stm32Input(GPIO_PIN_13)},    /* button */
  {GPIOA_BASE, Stm32Alternate(GPIO_PIN_2)}, /* USART2 transmit */
  {GPIOA_BASE, Stm32Input(GPIO_PIN_3)},     /* USART2 receive */
};
constexpr kvr_addr kResetPorts[] = {GPIOC_BASE, GPIOA_BASE};
} /* namespace */

/* The user program starts on the reset clock. */
extern constexpr tStm32Msp boardMsp = STM32_MSP(kClocks, kPins, kResetPorts, KVR_TRUE, KVR_FALSE, KVR_NULL);
/* Lit when high. */
extern constexpr tStm32Led boardLed = {{GPIOA_BASE, GPIO_PIN_5}, KVR_TRUE};

/* PC13: pressed (low) keeps the bootloader. */
extern constexpr tStm32Button boardButton = {{GPIOC_BASE, GPIO_PIN_13}, KVR_FALSE, KVR_FALSE};
