/* Nucleo-L476RG (STM32L476RG): 80 MHz from the HSI16 with 4 flash wait states (what the L4
 * needs above 64 MHz, as its bootloader uses), LED on PA5 (lit high), USART2 on PA2/PA3, CAN1 on
 * PB8/PB9. */
#include "stm32_hal_can.h"
#include "stm32_ll_usart.h"
#include "stm32_prog.h"

namespace {
constexpr tStm32ClockGate kGates[] = {stm32::kGateSyscfg, stm32::kGatePwr, stm32::kGateGpio[kPortA],
                                      stm32::kGateGpio[kPortB], stm32::kGateUsart2, stm32::kGateCan1};
} /* namespace */

const tStm32ProgBoard kProgBoard = {
    .osc = {.OscillatorType = RCC_OSCILLATORTYPE_HSI, .HSIState = RCC_HSI_ON, .HSICalibrationValue = RCC_HSICALIBRATION_DEFAULT,
            .PLL = {.PLLState = RCC_PLL_ON, .PLLSource = RCC_PLLSOURCE_HSI, .PLLM = 1, .PLLN = 10, .PLLP = 7, .PLLQ = 2, .PLLR = 2}},
    .clk = Stm32ProgPllClocks(1, 1, 1),
    .flash_latency = 4,
    .scale = tStm32ProgScale::kAfterClockSwitch,
    .gates = kGates,
    .gate_count = sizeof(kGates) / sizeof(kGates[0]),
    .led = Stm32ProgLedPin(kPortA, 5),
    .led_on = GPIO_PIN_SET,
    .uart_base = USART2_BASE,
    .uart_tx = Stm32ProgAfPin(kPortA, 2, 7),
    .uart_rx = Stm32ProgAfPin(kPortA, 3, 7),
    .can_base = CAN1_BASE,
    .can_filter_bank = 0,
    .can_tx = Stm32ProgAfPin(kPortB, 9, 9),
    .can_rx = Stm32ProgAfPin(kPortB, 8, 9),
};
