/* Olimex STM32-P103 board tables: 72 MHz from the 8 MHz crystal; the LED PC12, the
 * push-button PA0, USART2 pins and CAN1 remapped to PB8/PB9. */
#include "stm32_board.h"

namespace rcc = stm32::rcc_f1;

/* HSE /1 x 9: 72 MHz. */
extern constexpr tStm32ClockTree boardClockTree = {
  LL_FLASH_LATENCY_2, 0U, tStm32Osc::kHseCrystal,
  LL_RCC_PLLSOURCE_HSE, 1U, 9U, 0U, 0U,
  LL_RCC_SYSCLK_DIV_1, LL_RCC_APB1_DIV_2, LL_RCC_APB2_DIV_1, KVR_FALSE, 72000000U,
};

namespace {
constexpr tStm32Clock kClocks[] = {
  STM32_CLOCK(APB2_GRP1, rcc::APB2ENR_AFIOEN),  STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_PWREN),
  STM32_CLOCK(APB2_GRP1, rcc::APB2ENR_IOPAEN), STM32_CLOCK(APB2_GRP1, rcc::APB2ENR_IOPBEN),
  STM32_CLOCK(APB2_GRP1, rcc::APB2ENR_IOPCEN), STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_USART2EN),
  STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_CAN1EN),
};
constexpr tStm32PinSetup kPins[] = {
  {GPIOC_BASE, Stm32Output(GPIO_PIN_12)},                    /* LED */
  {GPIOA_BASE, Stm32Input(GPIO_PIN_0)},                      /* button */
  {GPIOA_BASE, Stm32Alternate(GPIO_PIN_2)},                  /* USART2 transmit */
  {GPIOA_BASE, Stm32Input(GPIO_PIN_3)},                      /* USART2 receive */
  {GPIOB_BASE, Stm32Input(GPIO_PIN_8, LL_GPIO_PULL_UP)}, /* CAN1 receive: recessive high */
  {GPIOB_BASE, Stm32Alternate(GPIO_PIN_9)},                  /* CAN1 transmit */
};
constexpr kvr_addr kResetPorts[] = {GPIOC_BASE, GPIOB_BASE, GPIOA_BASE};

/* CAN1 receive and transmit on PB8 and PB9 (AFIO CAN remap 2). */
void RemapCan1(void) { Stm32AfioRemapCan(2U); }
} /* namespace */

/* CAN1 to PB8/PB9 once its pins are set up; the user program starts on the reset clock. */
extern constexpr tStm32Msp boardMsp =
    STM32_MSP(kClocks, kPins, kResetPorts, KVR_TRUE, KVR_FALSE, RemapCan1);
/* Lit when low. */
extern constexpr tStm32Led boardLed = {{GPIOC_BASE, GPIO_PIN_12}, KVR_FALSE};

/* PA0: pressed (high) keeps the bootloader. */
extern constexpr tStm32Button boardButton = {{GPIOA_BASE, GPIO_PIN_0}, KVR_TRUE, KVR_FALSE};
