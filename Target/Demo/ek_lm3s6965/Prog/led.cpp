/* The user LED on PF0, driven by the shared blinker. */
#include "led.h"
#include "led_blink.h"
#include "time.h"
#include "ti_gpio.h"
#include "ti_hw.h"
#include "ti_sysctl.h"

namespace {
constexpr kvr_addr kLedPort = ti::GPIO_PORTF_BASE;
constexpr kvr_int8u kLedPin = GPIO_PIN_0;

tLedBlink led;

void LedSet(uint8_t on)
{
  GPIOPinWrite(kLedPort, kLedPin, (on != 0U) ? kLedPin : 0U);
}
} /* namespace */

void LedInit(void)
{
  SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOF);
  GPIOPinTypeGPIOOutput(kLedPort, kLedPin);
  LedSet(0U);
}

void LedToggle(void)
{
  LedBlinkStep(&led, TimerGet(), LedSet);
}
