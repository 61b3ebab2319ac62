/* Nucleo-L476RG board tables: 80 MHz from the 16 MHz HSI; the LED PA5, the push-button PC13,
 * USART2 and CAN1 pins. */
#include "stm32_board.h"

namespace rcc = stm32::rcc_l4;

/* HSI16 M /1, N 10, R /2: 80 MHz in voltage range 1; the clock switch before the prescalers. */
extern constexpr tStm32ClockTree boardClockTree = {
  LL_FLASH_LATENCY_4, LL_PWR_REGU_VOLTAGE_SCALE1, tStm32Osc::kHsi16,
  LL_RCC_PLLSOURCE_HSI, 1U, 10U, 2U, 0U,
  LL_RCC_SYSCLK_DIV_1, LL_RCC_APB1_DIV_1, LL_RCC_APB2_DIV_1, KVR_TRUE, 80000000U,
};

namespace {
constexpr tStm32Clock kClocks[] = {
  STM32_CLOCK(APB2_GRP1, rcc::APB2ENR_SYSCFGEN), STM32_CLOCK(APB1_GRP1, rcc::APB1ENR1_PWREN),
  STM32_CLOCK(AHB2_GRP1, rcc::AHB2ENR_GPIOAEN),  STM32_CLOCK(AHB2_GRP1, rcc::AHB2ENR_GPIOBEN),
  STM32_CLOCK(AHB2_GRP1, rcc::AHB2ENR_GPIOCEN),  STM32_CLOCK(APB1_GRP1, rcc::APB1ENR1_USART2EN),
  STM32_CLOCK(APB1_GRP1, rcc::APB1ENR1_CAN1EN),
};
constexpr tStm32PinSetup kPins[] = {
  {GPIOA_BASE, Stm32Output(GPIO_PIN_5)},                                  /* LED */
  {GPIOC_BASE, Stm32Input(GPIO_PIN_13)},                                  /* button */
  {GPIOA_BASE, Stm32Alternate(GPIO_PIN_2 | GPIO_PIN_3, 7U)}, /* USART2 */
  {GPIOB_BASE, Stm32Alternate(GPIO_PIN_8 | GPIO_PIN_9, 9U)}, /* CAN1 */
};
constexpr kvr_addr kResetPorts[] = {GPIOC_BASE, GPIOB_BASE, GPIOA_BASE};
} /* namespace */

/* The user program inherits the PLL clock. */
extern constexpr tStm32Msp boardMsp = STM32_MSP(kClocks, kPins, kResetPorts, KVR_FALSE, KVR_TRUE, KVR_NULL);
/* Lit when high. */
extern constexpr tStm32Led boardLed = {{GPIOA_BASE, GPIO_PIN_5}, KVR_TRUE};

/* PC13: pressed (low) keeps the bootloader; the LED goes dark first, whatever the decision. */
extern constexpr tStm32Button boardButton = {{GPIOC_BASE, GPIO_PIN_13}, KVR_FALSE, KVR_TRUE};
