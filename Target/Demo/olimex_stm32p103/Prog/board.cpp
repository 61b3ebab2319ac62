/* Olimex STM32-P103 (STM32F103RB): 72 MHz from the 8 MHz crystal, LED on PC12 (lit low), USART2
 * transmit PA2 and receive PA3, CAN receive PB8 and transmit PB9 (remapped). */
#include "stm32_hal_can.h"
#include "stm32_ll_usart.h"
#include "stm32_prog.h"

namespace {
constexpr tStm32ClockGate kGates[] = {stm32::kGateSyscfg, stm32::kGatePwr, stm32::kGateGpio[kPortA],
                                      stm32::kGateGpio[kPortB], stm32::kGateGpio[kPortC], stm32::kGateUsart2,
                                      stm32::kGateCan1};
} /* namespace */

const tStm32ProgBoard kProgBoard = {
    .osc = Stm32ProgHseMulPll(RCC_HSE_ON, 9, 1),
    .clk = Stm32ProgPllClocks(1, 2, 1),
    .flash_latency = 2,
    .gates = kGates,
    .gate_count = sizeof(kGates) / sizeof(kGates[0]),
    .led = Stm32ProgLedPin(kPortC, 12),
    .led_on = GPIO_PIN_RESET,
    .uart_base = USART2_BASE,
    .uart_tx = Stm32ProgAfPin(kPortA, 2, 0),
    .uart_rx = Stm32ProgInputPin(kPortA, 3),
    .can_base = CAN1_BASE,
    .can_filter_bank = 0,
    .can_tx = Stm32ProgAfPin(kPortB, 9, 0),
    .can_rx = Stm32ProgInputPin(kPortB, 8),
    .can_remap_pb8_pb9 = true,
};
