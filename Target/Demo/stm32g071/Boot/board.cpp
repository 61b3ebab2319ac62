/* Nucleo-G071RB board tables: 64 MHz from the 16 MHz HSI; the LED PA5, the push-button PC13
 * and USART2 pins. */
#include "stm32_board.h"

namespace rcc = stm32::rcc_g0;

/* HSI16 M /4, N 64, R /4: 64 MHz, one APB bus. */
extern constexpr tStm32ClockTree boardClockTree = {
  LL_FLASH_LATENCY_2, 0U, tStm32Osc::kHsi16,
  LL_RCC_PLLSOURCE_HSI, 4U, 64U, 4U, 0U,
  LL_RCC_SYSCLK_DIV_1, LL_RCC_APB1_DIV_1, 0U, KVR_FALSE, 64000000U,
};

namespace {
constexpr tStm32Clock kClocks[] = {
  STM32_CLOCK(APB1_GRP2, rcc::APBENR2_SYSCFGEN), STM32_CLOCK(AHB1_GRP1, rcc::AHBENR_FLASHEN),
  STM32_CLOCK(IOP_GRP1, rcc::IOPENR_GPIOAEN),    STM32_CLOCK(IOP_GRP1, rcc::IOPENR_GPIOCEN),
  STM32_CLOCK(APB1_GRP1, rcc::APBENR1_USART2EN),
};
constexpr tStm32PinSetup kPins[] = {
  {GPIOA_BASE, Stm32Output(GPIO_PIN_5)}, /* LED */
  {GPIOC_BASE, Stm32Input(GPIO_PIN_13)}, /* button */
  {GPIOA_BASE, Stm32Alternate(GPIO_PIN_2 | GPIO_PIN_3, 1U, LL_GPIO_PULL_NO, LL_GPIO_SPEED_FREQ_LOW)},
};
constexpr kvr_addr kResetPorts[] = {GPIOC_BASE, GPIOA_BASE};
} /* namespace */

/* The user program starts on the reset clock, with the LED dark. */
extern constexpr tStm32Msp boardMsp = STM32_MSP(kClocks, kPins, kResetPorts, KVR_TRUE, KVR_TRUE, KVR_NULL);
/* Lit when high. */
extern constexpr tStm32Led boardLed = {{GPIOA_BASE, GPIO_PIN_5}, KVR_TRUE};

/* PC13: pressed (low) keeps the bootloader. */
extern constexpr tStm32Button boardButton = {{GPIOC_BASE, GPIO_PIN_13}, KVR_FALSE, KVR_FALSE};
