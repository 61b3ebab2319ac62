/* Nucleo-F091RC board tables: 48 MHz from the 8 MHz external clock; the LED PA5, the
 * push-button PC13, USART2 and CAN pins. */
#include "stm32_board.h"

namespace rcc = stm32::rcc_f0;

/* HSE bypass /2 x 12: 48 MHz, one APB bus. */
extern constexpr tStm32ClockTree boardClockTree = {
  LL_FLASH_LATENCY_1, 0U, tStm32Osc::kHseBypass,
  LL_RCC_PLLSOURCE_HSE, 2U, 12U, 0U, 0U,
  LL_RCC_SYSCLK_DIV_1, LL_RCC_APB1_DIV_1, 0U, KVR_FALSE, 48000000U,
};

namespace {
constexpr tStm32Clock kClocks[] = {
  STM32_CLOCK(APB1_GRP2, rcc::APB2ENR_SYSCFGEN), STM32_CLOCK(AHB1_GRP1, rcc::AHBENR_GPIOAEN),
  STM32_CLOCK(AHB1_GRP1, rcc::AHBENR_GPIOBEN),  STM32_CLOCK(AHB1_GRP1, rcc::AHBENR_GPIOCEN),
  STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_USART2EN), STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_CANEN),
};
constexpr tStm32PinSetup kPins[] = {
  {GPIOA_BASE, Stm32Output(GPIO_PIN_5)}, /* LED */
  {GPIOC_BASE, Stm32Input(GPIO_PIN_13)}, /* button */
  {GPIOA_BASE, Stm32Alternate(GPIO_PIN_2 | GPIO_PIN_3, 1U, LL_GPIO_PULL_NO, LL_GPIO_SPEED_FREQ_LOW)},
  {GPIOB_BASE, Stm32Alternate(GPIO_PIN_8 | GPIO_PIN_9, 4U)}, /* CAN */
};
constexpr kvr_addr kResetPorts[] = {GPIOC_BASE, GPIOB_BASE, GPIOA_BASE};
} /* namespace */

/* The user program starts on the reset clock, with the LED dark. */
extern constexpr tStm32Msp boardMsp = STM32_MSP(kClocks, kPins, kResetPorts, KVR_TRUE, KVR_TRUE, KVR_NULL);
/* Lit when high. */
extern constexpr tStm32Led boardLed = {{GPIOA_BASE, GPIO_PIN_5}, KVR_TRUE};

/* PC13: pressed (low) keeps the bootloader. */
extern constexpr tStm32Button boardButton = {{GPIOC_BASE, GPIO_PIN_13}, KVR_FALSE, KVR_FALSE};
