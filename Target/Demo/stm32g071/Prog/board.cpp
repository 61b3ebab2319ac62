/* Nucleo-G071RB (STM32G071RB): 64 MHz from the HSI16, LED on PA5 (lit high), USART2 on PA2/PA3
 * with one-bit sampling. */
#include "stm32_hal_can.h"
#include "stm32_hal_uart.h"
#include "stm32_ll_usart.h"
#include "stm32_prog.h"

namespace {
constexpr tStm32ClockGate kGates[] = {stm32::kGateSyscfg, stm32::kGateGpio[kPortA], stm32::kGateUsart2};
} /* namespace */

const tStm32ProgBoard kProgBoard = {
    .osc = {.OscillatorType = RCC_OSCILLATORTYPE_HSI, .HSIState = RCC_HSI_ON, .HSICalibrationValue = RCC_HSICALIBRATION_DEFAULT,
            .PLL = {.PLLState = RCC_PLL_ON, .PLLSource = RCC_PLLSOURCE_HSI, .PLLM = 4, .PLLN = 64, .PLLP = 2, .PLLQ = 2, .PLLR = 4}},
    .clk = Stm32ProgPllClocks(1, 1, 1),
    .flash_latency = 2,
    .scale = tStm32ProgScale::kBeforeOscillators,
    .usart2_pclk = true,
    .gates = kGates,
    .gate_count = sizeof(kGates) / sizeof(kGates[0]),
    .led = Stm32ProgLedPin(kPortA, 5),
    .led_on = GPIO_PIN_SET,
    .uart_base = USART2_BASE,
    .uart_tx = Stm32ProgAfPin(kPortA, 2, 1, GPIO_NOPULL, GPIO_SPEED_FREQ_LOW),
    .uart_rx = Stm32ProgAfPin(kPortA, 3, 1, GPIO_NOPULL, GPIO_SPEED_FREQ_LOW),
    .uart_one_bit_sampling = UART_ONE_BIT_SAMPLE_ENABLE,
    .uart_prescaler = UART_PRESCALER_DIV1,
};
