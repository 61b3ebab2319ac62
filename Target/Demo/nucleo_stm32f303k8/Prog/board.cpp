/* Nucleo-F303K8 (STM32F303K8): 64 MHz from the HSI, LED on PB3 (lit high), USART2 transmit PA2 and
 * receive PA15, CAN on PA11/PA12. */
#include "stm32_hal_can.h"
#include "stm32_ll_usart.h"
#include "stm32_prog.h"

namespace {
constexpr tStm32ClockGate kGates[] = {stm32::kGateSyscfg, stm32::kGateGpio[kPortA], stm32::kGateGpio[kPortB],
                                      stm32::kGateUsart2, stm32::kGateCan1};
} /* namespace */

const tStm32ProgBoard kProgBoard = {
    .osc = {.OscillatorType = RCC_OSCILLATORTYPE_HSI, .HSIState = RCC_HSI_ON, .HSICalibrationValue = RCC_HSICALIBRATION_DEFAULT,
            .PLL = {.PLLState = RCC_PLL_ON, .PLLSource = RCC_PLLSOURCE_HSI, .PLLMUL = 16}},
    .clk = Stm32ProgPllClocks(1, 2, 1),
    .flash_latency = 2,
    .gates = kGates,
    .gate_count = sizeof(kGates) / sizeof(kGates[0]),
    .led = Stm32ProgLedPin(kPortB, 3),
    .led_on = GPIO_PIN_SET,
    .uart_base = USART2_BASE,
    .uart_tx = Stm32ProgAfPin(kPortA, 2, 7, GPIO_PULLUP),
    .uart_rx = Stm32ProgAfPin(kPortA, 15, 7, GPIO_PULLUP),
    .can_base = CAN1_BASE,
    .can_filter_bank = 0,
    .can_tx = Stm32ProgAfPin(kPortA, 12, 9),
    .can_rx = Stm32ProgAfPin(kPortA, 11, 9),
};
