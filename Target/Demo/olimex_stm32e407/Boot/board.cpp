/* Olimex STM32-E407 board tables: 168 MHz from the 12 MHz crystal; the LED PC13, the
 * push-button PA0, USART6 and CAN2 pins. */
#include "stm32_board.h"

namespace rcc = stm32::rcc_f2f4f7;

/* M 12, N 336, P /2: 168 MHz. Q 7 gives the 48 MHz domain (SDIO) its 48 MHz; the demo program
 * cannot change it once the PLL runs as the system clock. */
extern constexpr tStm32ClockTree boardClockTree = {
  LL_FLASH_LATENCY_5, LL_PWR_REGU_VOLTAGE_SCALE1, tStm32Osc::kHseCrystal,
  LL_RCC_PLLSOURCE_HSE, 12U, 336U, 2U, 7U,
  LL_RCC_SYSCLK_DIV_1, LL_RCC_APB1_DIV_4, LL_RCC_APB2_DIV_2, KVR_FALSE, 168000000U,
};

namespace {
/* CAN2 needs the CAN1 clock too. */
constexpr tStm32Clock kClocks[] = {
  STM32_CLOCK(APB2_GRP1, rcc::APB2ENR_SYSCFGEN), STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_PWREN),
  STM32_CLOCK(AHB1_GRP1, rcc::AHB1ENR_GPIOEN(0U)),  STM32_CLOCK(AHB1_GRP1, rcc::AHB1ENR_GPIOEN(1U)),
  STM32_CLOCK(AHB1_GRP1, rcc::AHB1ENR_GPIOEN(2U)),  STM32_CLOCK(APB2_GRP1, rcc::APB2ENR_USART6EN),
  STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_CAN1EN),   STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_CAN2EN),
};
constexpr tStm32PinSetup kPins[] = {
  {GPIOC_BASE, Stm32Output(GPIO_PIN_13)},                                                  /* LED */
  {GPIOA_BASE, Stm32Input(GPIO_PIN_0)},                                                    /* button */
  {GPIOC_BASE, Stm32Alternate(GPIO_PIN_6 | GPIO_PIN_7, 8U, LL_GPIO_PULL_UP)}, /* USART6 */
  {GPIOB_BASE, Stm32Alternate(GPIO_PIN_5 | GPIO_PIN_6, 9U)},                  /* CAN2 */
};
constexpr kvr_addr kResetPorts[] = {GPIOC_BASE, GPIOB_BASE, GPIOA_BASE};
} /* namespace */

/* The user program inherits the PLL clock. */
extern constexpr tStm32Msp boardMsp = STM32_MSP(kClocks, kPins, kResetPorts, KVR_FALSE, KVR_FALSE, KVR_NULL);
/* Lit when low. */
extern constexpr tStm32Led boardLed = {{GPIOC_BASE, GPIO_PIN_13}, KVR_FALSE};

/* PA0: pressed (high) keeps the bootloader. */
extern constexpr tStm32Button boardButton = {{GPIOA_BASE, GPIO_PIN_0}, KVR_TRUE, KVR_FALSE};
