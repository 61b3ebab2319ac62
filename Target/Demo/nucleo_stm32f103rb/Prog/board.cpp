/* Nucleo-F103RB (STM32F103RB): 72 MHz from the ST-LINK's 8 MHz clock, LED on PA5 (lit high),
 * USART2 transmit PA2 and receive PA3. */
#include "stm32_hal_can.h"
#include "stm32_ll_usart.h"
#include "stm32_prog.h"

namespace {
constexpr tStm32ClockGate kGates[] = {stm32::kGateSyscfg, stm32::kGatePwr, stm32::kGateGpio[kPortA],
                                      stm32::kGateUsart2};
} /* namespace */

const tStm32ProgBoard kProgBoard = {
    .osc = Stm32ProgHseMulPll(RCC_HSE_BYPASS, 9, 1),
    .clk = Stm32ProgPllClocks(1, 2, 1),
    .flash_latency = 2,
    .gates = kGates,
    .gate_count = sizeof(kGates) / sizeof(kGates[0]),
    .led = Stm32ProgLedPin(kPortA, 5),
    .led_on = GPIO_PIN_SET,
    .uart_base = USART2_BASE,
    .uart_tx = Stm32ProgAfPin(kPortA, 2, 0),
    .uart_rx = Stm32ProgInputPin(kPortA, 3),
};
