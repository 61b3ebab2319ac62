/* Olimex STM32-P405 board tables: 168 MHz from the 8 MHz crystal with 48 MHz for USB; the LED
 * PC12, the push-button PA0, USART2, CAN1 and USB pins, the USB D+ pull-up switch PC11
 * (open drain, set up on first use); the USB device's descriptor values. */
#include "stm32_board.h"
#include "usb.h"
#include "usb_board.h"
#include "usb_hooks.h"

namespace rcc = stm32::rcc_f2f4f7;

/* M 8, N 336, P /2: 168 MHz; Q 7: 48 MHz for the OTG core. */
extern constexpr tStm32ClockTree boardClockTree = {
  LL_FLASH_LATENCY_5, LL_PWR_REGU_VOLTAGE_SCALE1, tStm32Osc::kHseCrystal,
  LL_RCC_PLLSOURCE_HSE, 8U, 336U, 2U, 7U,
  LL_RCC_SYSCLK_DIV_1, LL_RCC_APB1_DIV_4, LL_RCC_APB2_DIV_2, KVR_FALSE, 168000000U,
};

namespace {
/* The OTG core's clock last, so that it is the first to go off before the jump. */
constexpr tStm32Clock kClocks[] = {
  STM32_CLOCK(APB2_GRP1, rcc::APB2ENR_SYSCFGEN),   STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_PWREN),
  STM32_CLOCK(AHB1_GRP1, rcc::AHB1ENR_GPIOEN(0U)), STM32_CLOCK(AHB1_GRP1, rcc::AHB1ENR_GPIOEN(1U)),
  STM32_CLOCK(AHB1_GRP1, rcc::AHB1ENR_GPIOEN(2U)), STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_USART2EN),
  STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_CAN1EN),    STM32_CLOCK(AHB2_GRP1, rcc::AHB2ENR_OTGFSEN),
};
constexpr tStm32PinSetup kPins[] = {
  {GPIOC_BASE, Stm32Output(GPIO_PIN_12)},                                                  /* LED */
  {GPIOA_BASE, Stm32Input(GPIO_PIN_0)},                                                    /* button */
  {GPIOA_BASE, Stm32Alternate(GPIO_PIN_2 | GPIO_PIN_3, 7U, LL_GPIO_PULL_UP)}, /* USART2 */
  {GPIOB_BASE, Stm32Alternate(GPIO_PIN_8 | GPIO_PIN_9, 9U)},                  /* CAN1 */
  {GPIOA_BASE, Stm32Alternate(GPIO_PIN_11 | GPIO_PIN_12, 10U)},               /* USB */
};
constexpr kvr_addr kResetPorts[] = {GPIOC_BASE, GPIOB_BASE, GPIOA_BASE};
constexpr tStm32Pin kUsbSwitch = {GPIOC_BASE, GPIO_PIN_11};
constexpr LL_GPIO_InitTypeDef kUsbSwitchSetup = {GPIO_PIN_11, LL_GPIO_MODE_OUTPUT, LL_GPIO_SPEED_FREQ_LOW,
                                                 LL_GPIO_OUTPUT_OPENDRAIN, LL_GPIO_PULL_NO, 0U};
bool usbSwitchReady;
} /* namespace */

/* The user program inherits the PLL clock. */
extern constexpr tStm32Msp boardMsp = STM32_MSP(kClocks, kPins, kResetPorts, KVR_FALSE, KVR_FALSE, KVR_NULL);
/* Lit when low. */
extern constexpr tStm32Led boardLed = {{GPIOC_BASE, GPIO_PIN_12}, KVR_FALSE};

/* PA0: pressed (high) keeps the bootloader. */
extern constexpr tStm32Button boardButton = {{GPIOA_BASE, GPIO_PIN_0}, KVR_TRUE, KVR_FALSE};

/* USB 1.1 device with the board's fixed serial number. */
extern const tUsbBoard usbBoard = {0x0110U, 0x0100U, 0U, "00000000050C", 4U, 0U, 2U};

void UsbConnectHook(kvr_bool connect)
{
  if (!usbSwitchReady) {
    STM32_CLOCK(AHB1_GRP1, rcc::AHB1ENR_GPIOEN(2U)).enable(rcc::AHB1ENR_GPIOEN(2U));
    (void)LL_GPIO_Init(Stm32Port(kUsbSwitch.port), &kUsbSwitchSetup);
    usbSwitchReady = true;
  }
  Stm32UsbPullupSwitch(kUsbSwitch, connect);
}
void UsbEnterLowPowerModeHook(void) {}
void UsbLeaveLowPowerModeHook(void) {}
