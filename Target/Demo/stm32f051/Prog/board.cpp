/* STM32F0-Discovery (STM32F051R8): 48 MHz from the ST-LINK's 8 MHz clock, LED on PC9 (lit high),
 * USART2 on PA2/PA3. RAM from 0x200000C0: the bootloader keeps the copy of the vector table in
 * the first 0xC0 bytes. */
#include "stm32_hal_can.h"
#include "stm32_ll_usart.h"
#include "stm32_prog.h"

namespace {
constexpr tStm32ClockGate kGates[] = {stm32::kGateSyscfg, stm32::kGateGpio[kPortA], stm32::kGateGpio[kPortC],
                                      stm32::kGateUsart2};
} /* namespace */

const tStm32ProgBoard kProgBoard = {
    .osc = Stm32ProgHseMulPll(RCC_HSE_BYPASS, 6, 1),
    .clk = Stm32ProgPllClocks(1, 1, 1),
    .flash_latency = 1,
    .usart2_pclk = true,
    .gates = kGates,
    .gate_count = sizeof(kGates) / sizeof(kGates[0]),
    .led = Stm32ProgLedPin(kPortC, 9),
    .led_on = GPIO_PIN_SET,
    .uart_base = USART2_BASE,
    .uart_tx = Stm32ProgAfPin(kPortA, 2, 1),
    .uart_rx = Stm32ProgAfPin(kPortA, 3, 1),
};
