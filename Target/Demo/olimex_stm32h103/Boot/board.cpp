/* Olimex STM32-H103 board tables: 72 MHz from the 8 MHz crystal; the LED PC12, the
 * push-button PA0, the USB D+ pull-up switch PC11; the USB device's descriptor values. */
#include "stm32_board.h"
#include "usb.h"
#include "usb_board.h"
#include "usb_hooks.h"

namespace rcc = stm32::rcc_f1;

/* HSE /1 x 9: 72 MHz; USBPRE stays at its reset value, PLL/1.5 = 48 MHz for USB. */
extern constexpr tStm32ClockTree boardClockTree = {
  LL_FLASH_LATENCY_2, 0U, tStm32Osc::kHseCrystal,
  LL_RCC_PLLSOURCE_HSE, 1U, 9U, 0U, 0U,
  LL_RCC_SYSCLK_DIV_1, LL_RCC_APB1_DIV_2, LL_RCC_APB2_DIV_1, KVR_FALSE, 72000000U,
};

namespace {
constexpr tStm32Clock kClocks[] = {
  STM32_CLOCK(APB2_GRP1, rcc::APB2ENR_AFIOEN), STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_PWREN),
  STM32_CLOCK(APB2_GRP1, rcc::APB2ENR_IOPAEN), STM32_CLOCK(APB2_GRP1, rcc::APB2ENR_IOPCEN),
  STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_USBEN),
};
constexpr tStm32Pin kUsbSwitch = {GPIOC_BASE, GPIO_PIN_11};
constexpr tStm32PinSetup kPins[] = {
  {GPIOC_BASE, Stm32Output(GPIO_PIN_12)}, /* LED */
  {GPIOA_BASE, Stm32Input(GPIO_PIN_0)},   /* button */
  {GPIOC_BASE, Stm32Output(GPIO_PIN_11)}, /* USB D+ pull-up switch, low = attached */
};
constexpr kvr_addr kResetPorts[] = {GPIOC_BASE, GPIOA_BASE};
} /* namespace */

/* The user program starts on the reset clock. */
extern constexpr tStm32Msp boardMsp = STM32_MSP(kClocks, kPins, kResetPorts, KVR_TRUE, KVR_FALSE, KVR_NULL);
/* Lit when low. */
extern constexpr tStm32Led boardLed = {{GPIOC_BASE, GPIO_PIN_12}, KVR_FALSE};

/* PA0: pressed (low) keeps the bootloader. */
extern constexpr tStm32Button boardButton = {{GPIOA_BASE, GPIO_PIN_0}, KVR_FALSE, KVR_FALSE};

/* USB 1.1 device, serial number from the unique ID. */
extern const tUsbBoard usbBoard = {0x0110U, 0x0100U, 0x1FFFF7E8U, KVR_NULL, 8U, 3U, 0U};

void UsbConnectHook(kvr_bool connect) { Stm32UsbPullupSwitch(kUsbSwitch, connect); }
void UsbEnterLowPowerModeHook(void) {}
void UsbLeaveLowPowerModeHook(void) {}
