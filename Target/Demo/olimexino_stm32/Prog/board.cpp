/* Olimexino-STM32 (STM32F103RB): 72 MHz from the 8 MHz crystal, LED on PA5 (lit high); the board has no
 * activation transport, so BootComInit and BootComCheckActivationRequest do nothing. */
#include "stm32_hal_can.h"
#include "stm32_ll_usart.h"
#include "stm32_prog.h"

namespace {
constexpr tStm32ClockGate kGates[] = {stm32::kGateSyscfg, stm32::kGatePwr, stm32::kGateGpio[kPortA]};
} /* namespace */

const tStm32ProgBoard kProgBoard = {
    .osc = Stm32ProgHseMulPll(RCC_HSE_ON, 9, 1),
    .clk = Stm32ProgPllClocks(1, 2, 1),
    .flash_latency = 2,
    .gates = kGates,
    .gate_count = sizeof(kGates) / sizeof(kGates[0]),
    .led = Stm32ProgLedPin(kPortA, 5),
    .led_on = GPIO_PIN_SET,
};
