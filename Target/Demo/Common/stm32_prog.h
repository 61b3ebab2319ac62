/* The STM32 demo programs, written once: start-up frame (main, Init, VectorBase_Config,
 * SystemClock_Config, HAL_MspInit), time base (the HAL tick), LED, and the activation
 * receivers on the serial link and CAN, with BootActivate resetting into the bootloader.
 * Each program's folder gives its board as one table, kProgBoard; the build gives the
 * family (KVR_STM32_FAMILY), the link base (STM32_PROG_BASE) and the vector table length
 * (STM32_PROG_VECTORS), whose first word behind holds the signature placeholder. */
#ifndef KVR_STM32_PROG_H
#define KVR_STM32_PROG_H

#include <stdint.h>

#include "stm32_hal_gpio.h"
#include "stm32_hal_rcc.h"

/* The transport settings of the program's bootloader: its kvr_conf where the build has
 * one, otherwise the settings every STM32 bootloader here uses. */
#if __has_include("kvr_conf.h")
#include "kvr_conf.h"
#endif
#ifndef BOOT_COM_RS232_BAUDRATE
#define BOOT_COM_RS232_BAUDRATE (57600)
#endif
#ifndef BOOT_COM_CAN_BAUDRATE
#define BOOT_COM_CAN_BAUDRATE (500000)
#endif
#ifndef BOOT_COM_CAN_RX_MSG_ID
#define BOOT_COM_CAN_RX_MSG_ID (0x667)
#endif

/* One pin: port (0: A), number, function and its settings. */
struct tStm32ProgPin {
  uint8_t port;
  uint8_t pin;
  uint8_t mode;  /* GPIO_MODE_ */
  uint8_t pull;  /* GPIO_NOPULL, GPIO_PULLUP */
  uint8_t speed; /* GPIO_SPEED_FREQ_ */
  uint8_t alternate;
};

/* Ports by letter. */
enum : uint8_t { kPortA, kPortB, kPortC, kPortD, kPortE, kPortF };

/* The LED: push-pull output, no pull and lowest speed unless the board says otherwise. */
constexpr tStm32ProgPin Stm32ProgLedPin(uint8_t port, uint8_t pin, uint8_t pull = GPIO_NOPULL,
                                        uint8_t speed = GPIO_SPEED_FREQ_LOW)
{
  return {port, pin, GPIO_MODE_OUTPUT_PP, pull, speed, 0U};
}
/* A USART or CAN pin: alternate function, push-pull, fastest unless the board says otherwise. */
constexpr tStm32ProgPin Stm32ProgAfPin(uint8_t port, uint8_t pin, uint8_t alternate, uint8_t pull = GPIO_NOPULL,
                                       uint8_t speed = GPIO_SPEED_FREQ_VERY_HIGH)
{
  return {port, pin, GPIO_MODE_AF_PP, pull, speed, alternate};
}
/* F1 receive pin: floating input. */
constexpr tStm32ProgPin Stm32ProgInputPin(uint8_t port, uint8_t pin)
{
  return {port, pin, GPIO_MODE_INPUT, GPIO_NOPULL, GPIO_SPEED_FREQ_LOW, 0U};
}

/* When the regulator is set to scale or range 1: before the oscillators (F2, F4, F7, G0)
 * or after the clock switch (L4). */
enum class tStm32ProgScale : uint8_t { kNone, kBeforeOscillators, kAfterClockSwitch };

struct tStm32ProgBoard {
  /* Clock tree. */
  RCC_OscInitTypeDef osc{};
  RCC_ClkInitTypeDef clk{};
  uint32_t flash_latency = 0U;
  tStm32ProgScale scale = tStm32ProgScale::kNone;
  bool overdrive = false;   /* F7 */
  bool usart2_pclk = false; /* F0, G0: USART2 on PCLK */
  /* Clock gates HAL_MspInit switches on: GPIO ports, USART, CAN, SYSCFG/AFIO, PWR. */
  const tStm32ClockGate *gates = nullptr;
  uint8_t gate_count = 0U;
  /* LED and the level that lights it. */
  tStm32ProgPin led{};
  GPIO_PinState led_on = GPIO_PIN_SET;
  /* Serial activation: USART base (0: none), pins, G0 extras. */
  uint32_t uart_base = 0U;
  tStm32ProgPin uart_tx{}, uart_rx{};
  uint32_t uart_one_bit_sampling = 0U;
  uint32_t uart_prescaler = 0U;
  /* CAN activation: controller base (0: none), filter bank, pins, F1 remap of PB8/PB9. */
  uint32_t can_base = 0U;
  uint8_t can_filter_bank = 0U;
  tStm32ProgPin can_tx{}, can_rx{};
  bool can_remap_pb8_pb9 = false;
  /* The bootloader's transport settings. */
  uint32_t rs232_baudrate = BOOT_COM_RS232_BAUDRATE;
  uint32_t can_rx_msg_id = BOOT_COM_CAN_RX_MSG_ID; /* bit 31: 29-bit identifier */
  uint32_t can_baudrate = BOOT_COM_CAN_BAUDRATE;
};

/* The HSE (RCC_HSE_ON or RCC_HSE_BYPASS) into a multiplying PLL (F0, F1, F3). */
constexpr RCC_OscInitTypeDef Stm32ProgHseMulPll(uint32_t hse_state, uint32_t mul, uint32_t prediv)
{
  RCC_OscInitTypeDef osc{};
  osc.OscillatorType = RCC_OSCILLATORTYPE_HSE;
  osc.HSEState = hse_state;
  osc.PLL.PLLState = RCC_PLL_ON;
  osc.PLL.PLLSource = RCC_PLLSOURCE_HSE;
  osc.PLL.PLLMUL = mul;
  osc.PLL.PREDIV = prediv;
  return osc;
}
/* The HSE into an M/N/P/Q PLL (F2, F4, F7). */
constexpr RCC_OscInitTypeDef Stm32ProgHseMnpqPll(uint32_t hse_state, uint32_t m, uint32_t n, uint32_t p, uint32_t q)
{
  RCC_OscInitTypeDef osc{};
  osc.OscillatorType = RCC_OSCILLATORTYPE_HSE;
  osc.HSEState = hse_state;
  osc.PLL.PLLState = RCC_PLL_ON;
  osc.PLL.PLLSource = RCC_PLLSOURCE_HSE;
  osc.PLL.PLLM = m;
  osc.PLL.PLLN = n;
  osc.PLL.PLLP = p;
  osc.PLL.PLLQ = q;
  return osc;
}

/* SYSCLK from the PLL with the bus dividers (APB2 ignored on F0 and G0). */
constexpr RCC_ClkInitTypeDef Stm32ProgPllClocks(uint32_t ahb, uint32_t apb1, uint32_t apb2)
{
  return {RCC_CLOCKTYPE_SYSCLK | RCC_CLOCKTYPE_HCLK | RCC_CLOCKTYPE_PCLK1 | RCC_CLOCKTYPE_PCLK2,
          RCC_SYSCLKSOURCE_PLLCLK, ahb, apb1, apb2};
}

extern const tStm32ProgBoard kProgBoard;

void Init(void);
void VectorBase_Config(void);
void SystemClock_Config(void);

void TimerInit(void);
uint32_t TimerGet(void);

void LedInit(void);
void LedToggle(void);

void BootComInit(void);
void BootComCheckActivationRequest(void);
[[noreturn]] void BootActivate(void);

/* Sets up one pin of the board table. */
void Stm32ProgPinInit(const tStm32ProgPin &pin);
GPIO_TypeDef *Stm32ProgPort(uint8_t port);

#endif /* KVR_STM32_PROG_H */
