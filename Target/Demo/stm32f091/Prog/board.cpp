/* Nucleo-F091RC (STM32F091RC): 48 MHz from the ST-LINK's 8 MHz clock, LED on PA5 (lit high),
 * USART2 on PA2/PA3, CAN on PB8/PB9. RAM from 0x200000C0: the bootloader keeps the copy of the
 * vector table in the first 0xC0 bytes. */
#include "stm32_hal_can.h"
#include "stm32_ll_usart.h"
#include "stm32_prog.h"

namespace {
constexpr tStm32ClockGate kGates[] = {stm32::kGateSyscfg, stm32::kGateGpio[kPortA], stm32::kGateGpio[kPortB],
                                      stm32::kGateUsart2, stm32::kGateCan1};
} /* namespace */

const tStm32ProgBoard kProgBoard = {
    .osc = Stm32ProgHseMulPll(RCC_HSE_BYPASS, 12, 2),
    .clk = Stm32ProgPllClocks(1, 1, 1),
    .flash_latency = 1,
    .usart2_pclk = true,
    .gates = kGates,
    .gate_count = sizeof(kGates) / sizeof(kGates[0]),
    .led = Stm32ProgLedPin(kPortA, 5),
    .led_on = GPIO_PIN_SET,
    .uart_base = USART2_BASE,
    .uart_tx = Stm32ProgAfPin(kPortA, 2, 1, GPIO_NOPULL, GPIO_SPEED_FREQ_LOW),
    .uart_rx = Stm32ProgAfPin(kPortA, 3, 1, GPIO_NOPULL, GPIO_SPEED_FREQ_LOW),
    .can_base = CAN1_BASE,
    .can_filter_bank = 0,
    .can_tx = Stm32ProgAfPin(kPortB, 9, 4),
    .can_rx = Stm32ProgAfPin(kPortB, 8, 4),
};
