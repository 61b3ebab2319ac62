/* STM32F3-Discovery board tables: 72 MHz from the 8 MHz external clock; the LED PE8, the
 * push-button PA0; the USB controller's clock and pins (PA11/PA12) in HAL_PCD_MspInit; the USB
 * device's descriptor values. The D+ pull-up is fixed on this board. */
#include "stm32_board.h"
#include "stm32_hal_pcd.h"
#include "usb.h"
#include "usb_board.h"

namespace rcc = stm32::rcc_f3;

/* HSE bypass /1 x 9: 72 MHz; USBPRE stays at its reset value, PLL/1.5 = 48 MHz for USB. */
extern constexpr tStm32ClockTree boardClockTree = {
  LL_FLASH_LATENCY_2, 0U, tStm32Osc::kHseBypass,
  LL_RCC_PLLSOURCE_HSE, 1U, 9U, 0U, 0U,
  LL_RCC_SYSCLK_DIV_1, LL_RCC_APB1_DIV_2, LL_RCC_APB2_DIV_1, KVR_FALSE, 72000000U,
};

namespace {
constexpr tStm32Clock kClocks[] = {
  STM32_CLOCK(APB2_GRP1, rcc::APB2ENR_SYSCFGEN), STM32_CLOCK(AHB1_GRP1, rcc::AHBENR_GPIOFEN),
  STM32_CLOCK(AHB1_GRP1, rcc::AHBENR_GPIOAEN),   STM32_CLOCK(AHB1_GRP1, rcc::AHBENR_GPIOEEN),
};
constexpr tStm32PinSetup kPins[] = {
  {GPIOE_BASE, Stm32Output(GPIO_PIN_8)},                    /* LED */
  {GPIOA_BASE, Stm32Input(GPIO_PIN_0, LL_GPIO_PULL_DOWN)},  /* button */
};
constexpr kvr_addr kResetPorts[] = {GPIOE_BASE, GPIOA_BASE};
/* D+ and D- on alternate function 14, and D+ driven low as a detach. */
constexpr tStm32PinSetup kUsbPins = {GPIOA_BASE, Stm32Alternate(GPIO_PIN_11 | GPIO_PIN_12, 14U)};
constexpr tStm32PinSetup kDetach = {GPIOA_BASE, Stm32Output(GPIO_PIN_12, LL_GPIO_SPEED_FREQ_HIGH)};
const tStm32Clock kUsbClock = STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_USBEN);
} /* namespace */

/* The user program starts on the reset clock with the LED dark. */
extern constexpr tStm32Msp boardMsp = STM32_MSP(kClocks, kPins, kResetPorts, KVR_TRUE, KVR_TRUE, KVR_NULL);
/* Lit when high. */
extern constexpr tStm32Led boardLed = {{GPIOE_BASE, GPIO_PIN_8}, KVR_TRUE};

/* PA0: pressed (high) keeps the bootloader. */
extern constexpr tStm32Button boardButton = {{GPIOA_BASE, GPIO_PIN_0}, KVR_TRUE, KVR_FALSE};

/* USB 1.1 device, serial number from the unique ID. */
extern const tUsbBoard usbBoard = {0x0110U, 0x0100U, 0x1FFFF7ACU, KVR_NULL, 8U, 0U, 2U};

void HAL_PCD_MspInit(PCD_HandleTypeDef *hpcd)
{
  if (hpcd->Instance == USB_BASE) {
    (void)LL_GPIO_Init(Stm32Port(kUsbPins.port), &kUsbPins.init);
    kUsbClock.enable(kUsbClock.periph);
  }
}

void HAL_PCD_MspDeInit(PCD_HandleTypeDef *hpcd)
{
  if (hpcd->Instance == USB_BASE) {
    kUsbClock.disable(kUsbClock.periph);
    /* Back to inputs without a pull, as after reset. */
    constexpr LL_GPIO_InitTypeDef kInputs = Stm32Input(GPIO_PIN_11 | GPIO_PIN_12);
    (void)LL_GPIO_Init(Stm32Port(kUsbPins.port), &kInputs);
  }
}

/* The pull-up is fixed: detaching drives D+ low so that the host sees the device go. */
void UsbConnectHook(kvr_bool connect)
{
  if (connect == KVR_FALSE) {
    (void)LL_GPIO_Init(Stm32Port(kDetach.port), &kDetach.init);
    LL_GPIO_ResetOutputPin(Stm32Port(kDetach.port), GPIO_PIN_12);
  }
}
void UsbEnterLowPowerModeHook(void) {}
void UsbLeaveLowPowerModeHook(void) {}
