/* Start-up frame of the STM32 demo programs: main and the board set-up. Everything but the
 * SysTick count is polled from main's loop. */
#include "cortexm.h"
#include "stm32_hal.h"
#include "stm32_hal_cortex.h"
#include "stm32_prog.h"

#ifndef STM32_PROG_BASE
#error "STM32_PROG_BASE (the link base) is not set"
#endif
#ifndef HSE_VALUE
#define HSE_VALUE (8000000U) /* the board's crystal or external clock, Hz */
#endif

namespace {
constexpr bool kF0 = (KVR_STM32_FAMILY == KVR_STM32_F0);
constexpr bool kArmv6m = (KVR_STM32_FAMILY == KVR_STM32_F0) || (KVR_STM32_FAMILY == KVR_STM32_G0);
/* F1 AFIO CAN_REMAP: receive PB8, transmit PB9. */
constexpr uint32_t kAfioCanRemapPb8Pb9 = 2U;

/* A clock set-up that fails leaves the program here: no LED, no transports. */
[[noreturn]] void Error_Handler(void)
{
  for (;;) {
  }
}

/* A bootloader that left its PLL driving the core with other factors: the core moves to
 * the HSI, so that the PLL may be set anew. False when the PLL does not drive the core. */
bool LeavePll(void)
{
  if (Stm32RccSysClkSource() != RCC_SYSCLKSOURCE_PLLCLK) {
    return false;
  }
  RCC_OscInitTypeDef hsi = {};
  hsi.OscillatorType = RCC_OSCILLATORTYPE_HSI;
  hsi.HSIState = RCC_HSI_ON;
  hsi.HSICalibrationValue = RCC_HSICALIBRATION_DEFAULT;
  RCC_ClkInitTypeDef clk = {};
  clk.ClockType = RCC_CLOCKTYPE_SYSCLK;
  clk.SYSCLKSource = RCC_SYSCLKSOURCE_HSI;
  return (HAL_RCC_OscConfig(&hsi) == HAL_OK) && (HAL_RCC_ClockConfig(&clk, kProgBoard.flash_latency) == HAL_OK);
}

void ScaleRegulator(void)
{
  Stm32ClockEnable(stm32::kGatePwr);
  if (HAL_PWREx_ControlVoltageScaling(PWR_REGULATOR_VOLTAGE_SCALE1) != HAL_OK) {
    Error_Handler();
  }
}
} /* namespace */

int main(void)
{
  Init();
#if !defined(STM32_PROG_NO_ACTIVATION)
  BootComInit();
#endif
  for (;;) {
    LedToggle();
#if !defined(STM32_PROG_NO_ACTIVATION)
    BootComCheckActivationRequest();
#endif
  }
}

void Init(void)
{
  if (kF0) {
    /* No VTOR: the bootloader copied the table to RAM at address 0. */
    (void)HAL_Init();
    SystemClock_Config();
    LedInit();
    TimerInit();
    return;
  }
  /* Before HAL_Init, so that its SysTick already uses this program's table. */
  VectorBase_Config();
  (void)HAL_Init();
  SystemClock_Config();
  TimerInit();
  LedInit();
}

void VectorBase_Config(void)
{
  if (!kF0) {
    cm::SetReg(cm::SCB_VTOR, STM32_PROG_BASE);
  }
}

void SystemClock_Config(void)
{
  const tStm32ProgBoard &b = kProgBoard;
  if (b.scale == tStm32ProgScale::kBeforeOscillators) {
    ScaleRegulator();
  }
  if ((HAL_RCC_OscConfig(&b.osc) != HAL_OK) && (!LeavePll() || (HAL_RCC_OscConfig(&b.osc) != HAL_OK))) {
    Error_Handler();
  }
  if (b.overdrive && (HAL_PWREx_EnableOverDrive() != HAL_OK)) {
    Error_Handler();
  }
  if (HAL_RCC_ClockConfig(&b.clk, b.flash_latency) != HAL_OK) {
    Error_Handler();
  }
  if (b.scale == tStm32ProgScale::kAfterClockSwitch) {
    ScaleRegulator();
  }
  if (b.usart2_pclk) {
    const RCC_PeriphCLKInitTypeDef periph = {RCC_PERIPHCLK_USART2, RCC_USART2CLKSOURCE_PCLK1};
    if (HAL_RCCEx_PeriphCLKConfig(&periph) != HAL_OK) {
      Error_Handler();
    }
  }
}

/* Called by HAL_Init: clocks, system handler priorities, then the pins. */
void HAL_MspInit(void)
{
  const tStm32ProgBoard &b = kProgBoard;
  for (uint8_t i = 0U; i < b.gate_count; i++) {
    Stm32ClockEnable(b.gates[i]);
  }
  if (kArmv6m) {
    HAL_NVIC_SetPriority(SVCall_IRQn, 0U, 0U);
    HAL_NVIC_SetPriority(PendSV_IRQn, 0U, 0U);
    HAL_NVIC_SetPriority(SysTick_IRQn, 0U, 0U);
  } else {
    HAL_NVIC_SetPriorityGrouping(NVIC_PRIORITYGROUP_4);
    constexpr IRQn_Type kHandlers[] = {MemoryManagement_IRQn, BusFault_IRQn, UsageFault_IRQn, SVCall_IRQn,
                                       DebugMonitor_IRQn,     PendSV_IRQn,   SysTick_IRQn};
    for (IRQn_Type irq : kHandlers) {
      HAL_NVIC_SetPriority(irq, 0U, 0U);
    }
  }
  /* The LED's latch holds its off level before the pin drives it. */
  HAL_GPIO_WritePin(Stm32ProgPort(b.led.port), (uint16_t)(1U << b.led.pin),
                    (b.led_on == GPIO_PIN_SET) ? GPIO_PIN_RESET : GPIO_PIN_SET);
  Stm32ProgPinInit(b.led);
  if (b.uart_base != 0U) {
    Stm32ProgPinInit(b.uart_tx);
    Stm32ProgPinInit(b.uart_rx);
  }
  if (b.can_base != 0U) {
#if (KVR_STM32_FAMILY == KVR_STM32_F1)
    if (b.can_remap_pb8_pb9) {
      Stm32AfioRemapCan(kAfioCanRemapPb8Pb9);
    }
#endif
    Stm32ProgPinInit(b.can_tx);
    Stm32ProgPinInit(b.can_rx);
  }
}

uint32_t Stm32HseValueHz(void)
{
  return HSE_VALUE;
}

GPIO_TypeDef *Stm32ProgPort(uint8_t port)
{
  return KVR_GPIO_PORT(port);
}

void Stm32ProgPinInit(const tStm32ProgPin &pin)
{
  const GPIO_InitTypeDef init = {1U << pin.pin, pin.mode, pin.pull, pin.speed, pin.alternate};
  HAL_GPIO_Init(Stm32ProgPort(pin.port), &init);
}
