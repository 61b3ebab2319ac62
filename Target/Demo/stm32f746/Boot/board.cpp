/* Nucleo-F746ZG board tables: 216 MHz from the 8 MHz external clock with 48 MHz for USB; the
 * LED PB7, the user button PC13, USART3, CAN1 and USB pins; the USB device's descriptor
 * values. The OTG core switches its own D+ pull-up. */
#include "stm32_board.h"
#include "usb.h"
#include "usb_board.h"

namespace rcc = stm32::rcc_f2f4f7;

/* M 8, N 432, P /2: 216 MHz; Q 9: 48 MHz for the OTG core. */
extern constexpr tStm32ClockTree boardClockTree = {
  LL_FLASH_LATENCY_7, LL_PWR_REGU_VOLTAGE_SCALE1, tStm32Osc::kHseBypass,
  LL_RCC_PLLSOURCE_HSE, 8U, 432U, 2U, 9U,
  LL_RCC_SYSCLK_DIV_1, LL_RCC_APB1_DIV_4, LL_RCC_APB2_DIV_2, KVR_FALSE, 216000000U,
};

namespace {
/* The OTG core's clock last, so that it is the first to go off before the jump. */
constexpr tStm32Clock kClocks[] = {
  STM32_CLOCK(APB2_GRP1, rcc::APB2ENR_SYSCFGEN),   STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_PWREN),
  STM32_CLOCK(AHB1_GRP1, rcc::AHB1ENR_GPIOEN(0U)), STM32_CLOCK(AHB1_GRP1, rcc::AHB1ENR_GPIOEN(1U)),
  STM32_CLOCK(AHB1_GRP1, rcc::AHB1ENR_GPIOEN(2U)), STM32_CLOCK(AHB1_GRP1, rcc::AHB1ENR_GPIOEN(3U)),
  STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_USART3EN),   STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_CAN1EN),
  STM32_CLOCK(AHB2_GRP1, rcc::AHB2ENR_OTGFSEN),
};
constexpr tStm32PinSetup kPins[] = {
  {GPIOB_BASE, Stm32Output(GPIO_PIN_7)},                                    /* LED */
  {GPIOC_BASE, Stm32Input(GPIO_PIN_13)},                                    /* button */
  {GPIOD_BASE, Stm32Alternate(GPIO_PIN_8 | GPIO_PIN_9, 7U)},   /* USART3 */
  {GPIOB_BASE, Stm32Alternate(GPIO_PIN_8 | GPIO_PIN_9, 9U)},   /* CAN1 */
  {GPIOA_BASE, Stm32Alternate(GPIO_PIN_11 | GPIO_PIN_12, 10U)}, /* USB */
};
constexpr kvr_addr kResetPorts[] = {GPIOD_BASE, GPIOC_BASE, GPIOB_BASE, GPIOA_BASE};
} /* namespace */

/* The user program starts on the reset clock with the LED dark. */
extern constexpr tStm32Msp boardMsp = STM32_MSP(kClocks, kPins, kResetPorts, KVR_TRUE, KVR_TRUE, KVR_NULL);
/* Lit when high. */
extern constexpr tStm32Led boardLed = {{GPIOB_BASE, GPIO_PIN_7}, KVR_TRUE};

/* PC13: pressed (high) keeps the bootloader. */
extern constexpr tStm32Button boardButton = {{GPIOC_BASE, GPIO_PIN_13}, KVR_TRUE, KVR_FALSE};

/* USB 2.0 device (full speed), serial number from the unique ID. */
extern const tUsbBoard usbBoard = {0x0200U, 0x0200U, 0x1FF0F420U, KVR_NULL, 6U, 0U, 2U};

void UsbConnectHook(kvr_bool connect) { (void)connect; }
void UsbEnterLowPowerModeHook(void) {}
void UsbLeaveLowPowerModeHook(void) {}
