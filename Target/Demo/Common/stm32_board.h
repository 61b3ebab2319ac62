/* What the STM32 bootloader boards share, given each board's facts as tables: the clock tree
 * set-up, the HAL pin and clock hooks and their undoing, the start veto on the push-button,
 * and the LED pin. Each board's main.cpp and hooks.cpp hold its tables. */
#ifndef KVR_STM32_BOARD_H
#define KVR_STM32_BOARD_H

#include "boot.h"
#include "family.h"
#include "stm32_hal.h"
#include "stm32_hal_gpio.h"
#include "stm32_ll_rcc.h"
#include "stm32_rcc_regs.h"

/* One pin of a port. */
struct tStm32Pin {
  kvr_addr port; /* GPIOx_BASE */
  uint32_t pin;  /* LL_GPIO_PIN_x */
};

inline GPIO_TypeDef *Stm32Port(kvr_addr base) { return Stm32Instance<GPIO_TypeDef>(base); }

/* Port base addresses of the family the build is for (port n at A + 0x400 n). */
#define GPIOA_BASE (kStm32Gpio.port_a)
#define GPIOB_BASE (kStm32Gpio.port_a + 0x0400U)
#define GPIOC_BASE (kStm32Gpio.port_a + 0x0800U)
#define GPIOD_BASE (kStm32Gpio.port_a + 0x0C00U)
#define GPIOE_BASE (kStm32Gpio.port_a + 0x1000U)
#define GPIOF_BASE (kStm32Gpio.port_a + 0x1400U)

/* Pin set-ups in the boards' terms: outputs push-pull at the lowest speed (F1: 2 MHz),
 * alternate functions push-pull at the highest speed (F1: 50 MHz; the F1 has no function
 * numbers), inputs floating or with a pull. */
constexpr uint32_t kStm32FastestSpeed =
    (KVR_STM32_FAMILY == KVR_STM32_F1) ? LL_GPIO_SPEED_FREQ_HIGH : LL_GPIO_SPEED_FREQ_VERY_HIGH;
constexpr LL_GPIO_InitTypeDef Stm32Output(uint32_t pins, uint32_t speed = LL_GPIO_SPEED_FREQ_LOW,
                                          uint32_t pull = LL_GPIO_PULL_NO)
{
  return {pins, LL_GPIO_MODE_OUTPUT, speed, LL_GPIO_OUTPUT_PUSHPULL, pull, 0U};
}
constexpr LL_GPIO_InitTypeDef Stm32Input(uint32_t pins, uint32_t pull = LL_GPIO_PULL_NO)
{
  return {pins, LL_GPIO_MODE_INPUT, LL_GPIO_SPEED_FREQ_LOW, LL_GPIO_OUTPUT_PUSHPULL, pull, 0U};
}
constexpr LL_GPIO_InitTypeDef Stm32Alternate(uint32_t pins, uint32_t af = 0U, uint32_t pull = LL_GPIO_PULL_NO,
                                             uint32_t speed = kStm32FastestSpeed)
{
  return {pins, LL_GPIO_MODE_ALTERNATE, speed, LL_GPIO_OUTPUT_PUSHPULL, pull, af};
}

/* A peripheral clock: the bus's enable and disable calls and the peripheral's bit. */
struct tStm32Clock {
  void (*enable)(uint32_t periphs);
  void (*disable)(uint32_t periphs);
  uint32_t periph;
};
#define STM32_CLOCK(bus, periph) tStm32Clock{LL_##bus##_EnableClock, LL_##bus##_DisableClock, (periph)}

/* One pin set-up of HAL_MspInit. */
struct tStm32PinSetup {
  kvr_addr port;
  LL_GPIO_InitTypeDef init;
};

/* What HAL_MspInit sets up and HAL_MspDeInit undoes. */
struct tStm32Msp {
  const tStm32Clock *clocks;          /* switched on in this order, off in the reverse one */
  kvr_int8u clock_count;
  const tStm32PinSetup *pins;         /* in this order, after the clocks */
  kvr_int8u pin_count;
  const kvr_addr *reset_ports;        /* ports returned to reset state, in this order */
  kvr_int8u reset_port_count;
  kvr_bool rcc_deinit_first;          /* HAL_MspDeInit starts with LL_RCC_DeInit */
  kvr_bool led_off_first;             /* HAL_MspDeInit then drives the LED off */
  void (*after_pins)(void);           /* board step after the pins (F1 remap), or null */
};

#define STM32_COUNT(table) ((kvr_int8u)(sizeof(table) / sizeof((table)[0])))
#define STM32_MSP(clocks, pins, ports, rcc_deinit_first, led_off_first, after_pins)                      \
  tStm32Msp{(clocks), STM32_COUNT(clocks), (pins), STM32_COUNT(pins), (ports), STM32_COUNT(ports),        \
            (rcc_deinit_first), (led_off_first), (after_pins)}

/* Oscillator that feeds the PLL. */
enum class tStm32Osc : kvr_int8u {
  kHseCrystal,
  kHseBypass, /* an external clock on the oscillator input */
  kHsi16,     /* the 16 MHz internal oscillator (calibration trim 16 on L4) */
};

/* The clock tree of SystemClock_Config. PLL fields by family, as the numbers they stand for:
 * F2/F4/F7 M, N, P (and Q of the 48 MHz domain when not 0); G0/L4 M, N, R; F0/F1 the
 * pre-divider in `m` and the multiplier in `n`. Prescalers are the LL codes. */
struct tStm32ClockTree {
  uint32_t latency;        /* LL_FLASH_LATENCY_x, read back */
  uint32_t voltage_scale;  /* LL_PWR_REGU_VOLTAGE_SCALE1 on F4 and L4; other families skip it */
  tStm32Osc osc;
  uint32_t pll_source;
  uint32_t pll_m;
  uint32_t pll_n;
  uint32_t pll_pr;
  uint32_t pll_q;          /* F2/F4/F7: 0 leaves Q at its value */
  uint32_t ahb;
  uint32_t apb1;
  uint32_t apb2;           /* ignored where the chip has one APB bus */
  kvr_bool switch_first;   /* the clock switch before the prescalers (Nucleo-L476RG) */
  uint32_t sysclk_hz;      /* for LL_SetSystemCoreClock */
};

/* ---- shared operations ---- */
void Stm32SystemClockConfig(const tStm32ClockTree &tree);
void Stm32MspInit(const tStm32Msp &msp);
void Stm32MspDeInit(const tStm32Msp &msp);

/* The board's clock tree, set up by Init after HAL_Init. */
void SystemClock_Config(void);

/* ---- supplied by the board ---- */
extern const tStm32ClockTree boardClockTree;
extern const tStm32Msp boardMsp;
/* LED pin and the level that lights it. */
struct tStm32Led {
  tStm32Pin pin;
  kvr_bool on_high;
};
extern const tStm32Led boardLed;
/* Push-button of the start veto (CpuUserProgramStartHook): read once, no debouncing. */
struct tStm32Button {
  tStm32Pin pin;
  kvr_bool stay_when_high; /* the level that keeps the bootloader: high (KVR_TRUE) or low */
  kvr_bool led_off_first;  /* the LED goes dark before the pin is read, whatever the result */
};
extern const tStm32Button boardButton;

#endif /* KVR_STM32_BOARD_H */
