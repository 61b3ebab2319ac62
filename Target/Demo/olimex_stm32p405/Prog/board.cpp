/* Olimex STM32-P405 (STM32F405RG): 168 MHz from the 8 MHz crystal, LED on PC12 (lit low),
 * USART2 on PA2/PA3, CAN1 on PB8/PB9. */
#include "stm32_hal_can.h"
#include "stm32_ll_usart.h"
#include "stm32_prog.h"

namespace {
constexpr tStm32ClockGate kGates[] = {stm32::kGateSyscfg, stm32::kGatePwr, stm32::kGateGpio[kPortA],
                                      stm32::kGateGpio[kPortB], stm32::kGateGpio[kPortC], stm32::kGateUsart2,
                                      stm32::kGateCan1};
} /* namespace */

const tStm32ProgBoard kProgBoard = {
    .osc = Stm32ProgHseMnpqPll(RCC_HSE_ON, 8, 336, 2, 7),
    .clk = Stm32ProgPllClocks(1, 4, 2),
    .flash_latency = 5,
    .scale = tStm32ProgScale::kBeforeOscillators,
    .gates = kGates,
    .gate_count = sizeof(kGates) / sizeof(kGates[0]),
    .led = Stm32ProgLedPin(kPortC, 12),
    .led_on = GPIO_PIN_RESET,
    .uart_base = USART2_BASE,
    .uart_tx = Stm32ProgAfPin(kPortA, 2, 7, GPIO_PULLUP),
    .uart_rx = Stm32ProgAfPin(kPortA, 3, 7, GPIO_PULLUP),
    .can_base = CAN1_BASE,
    .can_filter_bank = 0,
    .can_tx = Stm32ProgAfPin(kPortB, 9, 9),
    .can_rx = Stm32ProgAfPin(kPortB, 8, 9),
};
