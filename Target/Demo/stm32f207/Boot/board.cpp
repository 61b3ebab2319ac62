/* Olimex STM32-P207 board tables: 120 MHz from the 25 MHz crystal; the LED PF8, the
 * push-button PC13, USART3 and CAN1 pins. */
#include "stm32_board.h"

namespace rcc = stm32::rcc_f2f4f7;

/* M 25, N 240, P /2: 120 MHz. */
extern constexpr tStm32ClockTree boardClockTree = {
  LL_FLASH_LATENCY_3, 0U, tStm32Osc::kHseCrystal,
  LL_RCC_PLLSOURCE_HSE, 25U, 240U, 2U, 0U,
  LL_RCC_SYSCLK_DIV_1, LL_RCC_APB1_DIV_4, LL_RCC_APB2_DIV_2, KVR_FALSE, 120000000U,
};

namespace {
/* Ports C and D also carry the SD card. */
constexpr tStm32Clock kClocks[] = {
  STM32_CLOCK(APB2_GRP1, rcc::APB2ENR_SYSCFGEN), STM32_CLOCK(AHB1_GRP1, rcc::AHB1ENR_GPIOEN(1U)),
  STM32_CLOCK(AHB1_GRP1, rcc::AHB1ENR_GPIOEN(2U)),  STM32_CLOCK(AHB1_GRP1, rcc::AHB1ENR_GPIOEN(3U)),
  STM32_CLOCK(AHB1_GRP1, rcc::AHB1ENR_GPIOEN(5U)),  STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_USART3EN),
  STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_CAN1EN),
};
constexpr tStm32PinSetup kPins[] = {
  {GPIOF_BASE, Stm32Output(GPIO_PIN_8, LL_GPIO_SPEED_FREQ_MEDIUM, LL_GPIO_PULL_UP)},       /* LED */
  {GPIOC_BASE, Stm32Input(GPIO_PIN_13)},                                                   /* button */
  {GPIOD_BASE, Stm32Alternate(GPIO_PIN_8 | GPIO_PIN_9, 7U, LL_GPIO_PULL_UP)}, /* USART3 */
  {GPIOB_BASE, Stm32Alternate(GPIO_PIN_8 | GPIO_PIN_9, 9U)},                  /* CAN1 */
};
constexpr kvr_addr kResetPorts[] = {GPIOF_BASE, GPIOD_BASE, GPIOC_BASE, GPIOB_BASE};
} /* namespace */

/* The user program starts on the reset clock, with the LED dark. */
extern constexpr tStm32Msp boardMsp = STM32_MSP(kClocks, kPins, kResetPorts, KVR_TRUE, KVR_TRUE, KVR_NULL);
/* Lit when high. */
extern constexpr tStm32Led boardLed = {{GPIOF_BASE, GPIO_PIN_8}, KVR_TRUE};

/* PC13: pressed (low) keeps the bootloader. */
extern constexpr tStm32Button boardButton = {{GPIOC_BASE, GPIO_PIN_13}, KVR_FALSE, KVR_FALSE};
