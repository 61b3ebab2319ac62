/* The STM32 boards' pin and clock hooks, start veto and LED, driven by the board's tables
 * (stm32_board.h). */
#include "stm32_board.h"
#include "led.h"

namespace {

void WritePin(const tStm32Pin &p, kvr_bool high)
{
  if (high == KVR_TRUE)
  {
    LL_GPIO_SetOutputPin(Stm32Port(p.port), p.pin);
  }
  else
  {
    LL_GPIO_ResetOutputPin(Stm32Port(p.port), p.pin);
  }
}

} /* namespace */

void Stm32MspInit(const tStm32Msp &msp)
{
  for (kvr_int8u i = 0U; i < msp.clock_count; ++i)
  {
    msp.clocks[i].enable(msp.clocks[i].periph);
  }
  for (kvr_int8u i = 0U; i < msp.pin_count; ++i)
  {
    const tStm32PinSetup &p = msp.pins[i];
    (void)LL_GPIO_Init(Stm32Port(p.port), &p.init);
    /* The LED goes to its off level right after it is configured. */
    if ((p.port == boardLed.pin.port) && (p.init.Pin == boardLed.pin.pin))
    {
      LedSet(KVR_FALSE);
    }
  }
  if (msp.after_pins != KVR_NULL)
  {
    msp.after_pins();
  }
}

void Stm32MspDeInit(const tStm32Msp &msp)
{
  if (msp.rcc_deinit_first == KVR_TRUE)
  {
    LL_RCC_DeInit();
  }
  if (msp.led_off_first == KVR_TRUE)
  {
    LedSet(KVR_FALSE);
  }
  for (kvr_int8u i = 0U; i < msp.reset_port_count; ++i)
  {
    (void)LL_GPIO_DeInit(Stm32Port(msp.reset_ports[i]));
  }
  for (kvr_int8u i = msp.clock_count; i > 0U; --i)
  {
    msp.clocks[i - 1U].disable(msp.clocks[i - 1U].periph);
  }
}

kvr_bool CpuUserProgramStartHook(void)
{
  if (boardButton.led_off_first == KVR_TRUE)
  {
    LedBlinkExit();
  }
  const tStm32Pin &button = boardButton.pin;
  const kvr_bool high = (LL_GPIO_IsInputPinSet(Stm32Port(button.port), button.pin) != 0U) ? KVR_TRUE : KVR_FALSE;
  if (high == boardButton.stay_when_high)
  {
    return KVR_FALSE;
  }
  if (boardButton.led_off_first == KVR_FALSE)
  {
    LedBlinkExit();
  }
  return KVR_TRUE;
}

void LedSet(kvr_bool on)
{
  WritePin(boardLed.pin, (on == boardLed.on_high) ? KVR_TRUE : KVR_FALSE);
}
