/* Nucleo-F746ZG (STM32F746ZG): 216 MHz with over-drive from the ST-LINK's 8 MHz clock, LED on PB7
 * (lit high), USART3 on PD8/PD9, CAN1 on PB8/PB9. */
#include "stm32_hal_can.h"
#include "stm32_ll_usart.h"
#include "stm32_prog.h"

namespace {
constexpr tStm32ClockGate kGates[] = {stm32::kGateSyscfg, stm32::kGatePwr, stm32::kGateGpio[kPortB],
                                      stm32::kGateGpio[kPortD], stm32::kGateUsart3, stm32::kGateCan1};
} /* namespace */

const tStm32ProgBoard kProgBoard = {
    .osc = Stm32ProgHseMnpqPll(RCC_HSE_BYPASS, 8, 432, 2, 2),
    .clk = Stm32ProgPllClocks(1, 4, 2),
    .flash_latency = 7,
    .scale = tStm32ProgScale::kBeforeOscillators,
    .overdrive = true,
    .gates = kGates,
    .gate_count = sizeof(kGates) / sizeof(kGates[0]),
    .led = Stm32ProgLedPin(kPortB, 7),
    .led_on = GPIO_PIN_SET,
    .uart_base = USART3_BASE,
    .uart_tx = Stm32ProgAfPin(kPortD, 8, 7),
    .uart_rx = Stm32ProgAfPin(kPortD, 9, 7),
    .can_base = CAN1_BASE,
    .can_filter_bank = 0,
    .can_tx = Stm32ProgAfPin(kPortB, 9, 9),
    .can_rx = Stm32ProgAfPin(kPortB, 8, 9),
};
