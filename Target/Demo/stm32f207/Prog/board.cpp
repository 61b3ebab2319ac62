/* Olimex STM32-P207 (STM32F207ZE): 120 MHz from the 25 MHz crystal, LED on PF8 (lit high),
 * USART3 on PD8/PD9, CAN1 on PB8/PB9. */
#include "stm32_hal_can.h"
#include "stm32_ll_usart.h"
#include "stm32_prog.h"

namespace {
constexpr tStm32ClockGate kGates[] = {stm32::kGateSyscfg, stm32::kGateGpio[kPortB], stm32::kGateGpio[kPortD],
                                      stm32::kGateGpio[kPortF], stm32::kGateUsart3, stm32::kGateCan1};
} /* namespace */

const tStm32ProgBoard kProgBoard = {
    .osc = Stm32ProgHseMnpqPll(RCC_HSE_ON, 25, 240, 2, 5),
    .clk = Stm32ProgPllClocks(1, 4, 2),
    .flash_latency = 3,
    .scale = tStm32ProgScale::kBeforeOscillators,
    .gates = kGates,
    .gate_count = sizeof(kGates) / sizeof(kGates[0]),
    .led = Stm32ProgLedPin(kPortF, 8, GPIO_PULLUP, GPIO_SPEED_FREQ_MEDIUM),
    .led_on = GPIO_PIN_SET,
    .uart_base = USART3_BASE,
    .uart_tx = Stm32ProgAfPin(kPortD, 8, 7, GPIO_PULLUP),
    .uart_rx = Stm32ProgAfPin(kPortD, 9, 7, GPIO_PULLUP),
    .can_base = CAN1_BASE,
    .can_filter_bank = 0,
    .can_tx = Stm32ProgAfPin(kPortB, 9, 9),
    .can_rx = Stm32ProgAfPin(kPortB, 8, 9),
};
