/* The board's LED, blinked by the shared blinker at the level the board table gives. */
#include "led_blink.h"
#include "stm32_prog.h"

namespace {
tLedBlink led;

void LedSet(uint8_t on)
{
  const GPIO_PinState off = (kProgBoard.led_on == GPIO_PIN_SET) ? GPIO_PIN_RESET : GPIO_PIN_SET;
  HAL_GPIO_WritePin(Stm32ProgPort(kProgBoard.led.port), (uint16_t)(1U << kProgBoard.led.pin),
                    (on != 0U) ? kProgBoard.led_on : off);
}
} /* namespace */

void LedInit(void)
{
  LedSet(0U);
}

void LedToggle(void)
{
  LedBlinkStep(&led, TimerGet(), LedSet);
}
