/* Olimex STM32-H103 (STM32F103RB): 72 MHz from the 8 MHz crystal, LED on PC12 (lit low); no
 * activation module. */
#include "stm32_hal_can.h"
#include "stm32_ll_usart.h"
#include "stm32_prog.h"

namespace {
constexpr tStm32ClockGate kGates[] = {stm32::kGateSyscfg, stm32::kGatePwr, stm32::kGateGpio[kPortC]};
} /* namespace */

const tStm32ProgBoard kProgBoard = {
    .osc = Stm32ProgHseMulPll(RCC_HSE_ON, 9, 1),
    .clk = Stm32ProgPllClocks(1, 2, 1),
    .flash_latency = 2,
    .gates = kGates,
    .gate_count = sizeof(kGates) / sizeof(kGates[0]),
    .led = Stm32ProgLedPin(kPortC, 12),
    .led_on = GPIO_PIN_RESET,
};
