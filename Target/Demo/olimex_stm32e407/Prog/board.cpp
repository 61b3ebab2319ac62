/* Olimex STM32-E407 (STM32F407ZG): 168 MHz from the 12 MHz crystal, LED on PC13 (lit low),
 * USART6 on PC6/PC7, CAN2 on PB5/PB6 (its filters live in CAN1, whose clock is on too). */
#include "stm32_hal_can.h"
#include "stm32_ll_usart.h"
#include "stm32_prog.h"

namespace {
constexpr tStm32ClockGate kGates[] = {stm32::kGateSyscfg, stm32::kGatePwr, stm32::kGateGpio[kPortB],
                                      stm32::kGateGpio[kPortC], stm32::kGateUsart6, stm32::kGateCan1,
                                      stm32::kGateCan2};
} /* namespace */

const tStm32ProgBoard kProgBoard = {
    .osc = Stm32ProgHseMnpqPll(RCC_HSE_ON, 12, 336, 2, 7),
    .clk = Stm32ProgPllClocks(1, 4, 2),
    .flash_latency = 5,
    .scale = tStm32ProgScale::kBeforeOscillators,
    .gates = kGates,
    .gate_count = sizeof(kGates) / sizeof(kGates[0]),
    .led = Stm32ProgLedPin(kPortC, 13),
    .led_on = GPIO_PIN_RESET,
    .uart_base = USART6_BASE,
    .uart_tx = Stm32ProgAfPin(kPortC, 6, 8, GPIO_PULLUP),
    .uart_rx = Stm32ProgAfPin(kPortC, 7, 8, GPIO_PULLUP),
    .can_base = CAN2_BASE,
    .can_filter_bank = 14,
    .can_tx = Stm32ProgAfPin(kPortB, 6, 9),
    .can_rx = Stm32ProgAfPin(kPortB, 5, 9),
};
