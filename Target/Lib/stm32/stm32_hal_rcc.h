/* The STM32 HAL RCC and PWR calls the demo programs make to set up their clock tree, with
 * the clock gates of the peripherals they use. One declaration set serves every family;
 * the register layout per family lives in the implementation.
 *
 * Unlike the vendor constants, dividers and factors are plain numbers: PLLM 8, PLLN 336,
 * PLLP 2, AHB divider 1, APB1 divider 4. Fields a family lacks are ignored:
 *   - F0, F1, F3: PLLMUL (2 to 16) and PREDIV (F0, F3: 1 to 16; F1: 1 or 2, HSE only);
 *     the HSI enters the PLL halved;
 *   - F2, F4, F7: PLLM, PLLN, PLLP (2, 4, 6, 8), PLLQ; PLLR only where the chip has it;
 *   - L4: PLLM, PLLN, PLLP (7 or 17), PLLQ and PLLR (2, 4, 6, 8); only the R output is
 *     switched on (it drives SYSCLK);
 *   - G0: PLLM (1 to 8), PLLN, PLLP, PLLQ, PLLR (each 1 to 8); only R is switched on.
 * The HSE frequency comes from the board's Stm32HseValueHz (stm32_ll_rcc.h).
 * Waits end after the vendor's limits by HAL_GetTick (HSE 100 ms, clock switch 5 s,
 * others 2 ms) with HAL_TIMEOUT. */
#ifndef KVR_STM32_HAL_RCC_H
#define KVR_STM32_HAL_RCC_H

#include <stdint.h>

#include "kvr_mem.h"
#include "stm32_family.h"
#include "stm32_hal_def.h"
#include "stm32_ll_rcc.h"
#include "stm32_rcc_regs.h"

#ifndef KVR_STM32_FAMILY
#error "KVR_STM32_FAMILY is not set"
#endif

#define RCC_OSCILLATORTYPE_NONE (0x0U)
#define RCC_OSCILLATORTYPE_HSE  (0x1U)
#define RCC_OSCILLATORTYPE_HSI  (0x2U)

#define RCC_HSE_OFF    (0x0U)
#define RCC_HSE_ON     (0x1U)
#define RCC_HSE_BYPASS (0x5U) /* an external clock on OSC_IN, no crystal */
#define RCC_HSI_OFF    (0x0U)
#define RCC_HSI_ON     (0x1U)
#define RCC_HSICALIBRATION_DEFAULT (0xFFU) /* keep the factory trim */

#define RCC_PLL_NONE (0x0U)
#define RCC_PLL_OFF  (0x1U)
#define RCC_PLL_ON   (0x2U)

#define RCC_PLLSOURCE_HSI (0x0U)
#define RCC_PLLSOURCE_HSE (0x1U)

#define RCC_CLOCKTYPE_SYSCLK (0x1U)
#define RCC_CLOCKTYPE_HCLK   (0x2U)
#define RCC_CLOCKTYPE_PCLK1  (0x4U)
#define RCC_CLOCKTYPE_PCLK2  (0x8U)

#define RCC_SYSCLKSOURCE_HSI    (0x0U)
#define RCC_SYSCLKSOURCE_HSE    (0x1U)
#define RCC_SYSCLKSOURCE_PLLCLK (0x2U)

#define PWR_REGULATOR_VOLTAGE_SCALE1 (0x1U) /* F4, F7: scale 1; L4, G0: range 1 */

#define RCC_PERIPHCLK_USART2      (0x1U)
#define RCC_USART2CLKSOURCE_PCLK1 (0x0U)

typedef struct
{
  uint32_t PLLState = 0U;  /* RCC_PLL_NONE: leave the PLL as it is */
  uint32_t PLLSource = 0U; /* RCC_PLLSOURCE_HSI or RCC_PLLSOURCE_HSE */
  uint32_t PLLM = 0U;
  uint32_t PLLN = 0U;
  uint32_t PLLP = 0U;
  uint32_t PLLQ = 0U;
  uint32_t PLLR = 0U;
  uint32_t PLLMUL = 0U;
  uint32_t PREDIV = 0U;
} RCC_PLLInitTypeDef;

typedef struct
{
  uint32_t OscillatorType = 0U; /* RCC_OSCILLATORTYPE_ bits: which of HSEState, HSIState apply */
  uint32_t HSEState = 0U;
  uint32_t HSIState = 0U;
  uint32_t HSICalibrationValue = 0U;
  RCC_PLLInitTypeDef PLL = {};
} RCC_OscInitTypeDef;

typedef struct
{
  uint32_t ClockType = 0U; /* RCC_CLOCKTYPE_ bits */
  uint32_t SYSCLKSource = 0U;
  uint32_t AHBCLKDivider = 0U;  /* 1 to 512 */
  uint32_t APB1CLKDivider = 0U; /* 1 to 16; the single APB of F0 and G0 */
  uint32_t APB2CLKDivider = 0U; /* 1 to 16; ignored on F0 and G0 */
} RCC_ClkInitTypeDef;

typedef struct
{
  uint32_t PeriphClockSelection; /* RCC_PERIPHCLK_ bits */
  uint32_t Usart2ClockSelection;
} RCC_PeriphCLKInitTypeDef;

/* SystemCoreClock (stm32_ll_rcc.h), the core clock in Hz, is kept by HAL_RCC_ClockConfig
 * and SystemCoreClockUpdate. */

/* Oscillators and PLL. While the PLL drives SYSCLK it is not changed: a request equal to
 * its running configuration passes, any other fails with HAL_ERROR (as does switching off
 * the HSE or HSI that feeds it). */
HAL_StatusTypeDef HAL_RCC_OscConfig(const RCC_OscInitTypeDef *osc);
/* Flash wait states, SYSCLK source and bus dividers; the wait states are raised before a
 * faster clock and lowered after a slower one, and read back. Restarts the HAL tick. */
HAL_StatusTypeDef HAL_RCC_ClockConfig(const RCC_ClkInitTypeDef *clk, uint32_t flash_latency);
HAL_StatusTypeDef HAL_RCCEx_PeriphCLKConfig(const RCC_PeriphCLKInitTypeDef *periph);
/* F4, F7: scale 1; L4, G0: range 1, waiting for the regulator. Needs the PWR clock. */
HAL_StatusTypeDef HAL_PWREx_ControlVoltageScaling(uint32_t scale);
/* F7: over-drive on, then the switch to it. Needs the PWR clock. */
HAL_StatusTypeDef HAL_PWREx_EnableOverDrive(void);

/* Frequencies from the clock tree's registers. */
uint32_t HAL_RCC_GetSysClockFreq(void);
uint32_t HAL_RCC_GetHCLKFreq(void);
uint32_t HAL_RCC_GetPCLK1Freq(void);
uint32_t HAL_RCC_GetPCLK2Freq(void); /* the single APB on F0 and G0 */
/* SystemCoreClock from the registers (the bootloader may have left any clock running). */
void SystemCoreClockUpdate(void);

/* The SYSCLK source now in use (RCC_SYSCLKSOURCE_). */
uint32_t Stm32RccSysClkSource(void);

/* A peripheral clock gate: the enable register and the bit. The clock is read back once
 * after it is switched on, so the peripheral is reachable by the next access. */
struct tStm32ClockGate
{
  stm32::tRccBus bus; /* enable register: the family's RCC layout entry for this bus */
  uint32_t mask;
};
void Stm32ClockEnable(tStm32ClockGate gate);

namespace stm32 {

/* The gates the demo programs use, per family, from the RCC register header's bits. */
#if (KVR_STM32_FAMILY == KVR_STM32_F2) || (KVR_STM32_FAMILY == KVR_STM32_F4) || (KVR_STM32_FAMILY == KVR_STM32_F7)
constexpr tStm32ClockGate kGateGpio[] = {
    {RCC_BUS_AHB1, rcc_f2f4f7::AHB1ENR_GPIOEN(0)}, {RCC_BUS_AHB1, rcc_f2f4f7::AHB1ENR_GPIOEN(1)},
    {RCC_BUS_AHB1, rcc_f2f4f7::AHB1ENR_GPIOEN(2)}, {RCC_BUS_AHB1, rcc_f2f4f7::AHB1ENR_GPIOEN(3)},
    {RCC_BUS_AHB1, rcc_f2f4f7::AHB1ENR_GPIOEN(4)}, {RCC_BUS_AHB1, rcc_f2f4f7::AHB1ENR_GPIOEN(5)}};
constexpr tStm32ClockGate kGateUsart2 = {RCC_BUS_APB1_GRP1, rcc_f2f4f7::APB1ENR_USART2EN};
constexpr tStm32ClockGate kGateUsart3 = {RCC_BUS_APB1_GRP1, rcc_f2f4f7::APB1ENR_USART3EN};
constexpr tStm32ClockGate kGateUsart6 = {RCC_BUS_APB2_GRP1, rcc_f2f4f7::APB2ENR_USART6EN};
constexpr tStm32ClockGate kGateCan1 = {RCC_BUS_APB1_GRP1, rcc_f2f4f7::APB1ENR_CAN1EN};
constexpr tStm32ClockGate kGateCan2 = {RCC_BUS_APB1_GRP1, rcc_f2f4f7::APB1ENR_CAN2EN};
constexpr tStm32ClockGate kGatePwr = {RCC_BUS_APB1_GRP1, rcc_f2f4f7::APB1ENR_PWREN};
constexpr tStm32ClockGate kGateSyscfg = {RCC_BUS_APB2_GRP1, rcc_f2f4f7::APB2ENR_SYSCFGEN};
#elif (KVR_STM32_FAMILY == KVR_STM32_F1)
constexpr tStm32ClockGate kGateGpio[] = {
    {RCC_BUS_APB2_GRP1, rcc_f1::APB2ENR_IOPAEN}, {RCC_BUS_APB2_GRP1, rcc_f1::APB2ENR_IOPBEN},
    {RCC_BUS_APB2_GRP1, rcc_f1::APB2ENR_IOPCEN}, {RCC_BUS_APB2_GRP1, rcc_f1::APB2ENR_IOPDEN}};
constexpr tStm32ClockGate kGateUsart2 = {RCC_BUS_APB1_GRP1, rcc_f1::APB1ENR_USART2EN};
constexpr tStm32ClockGate kGateCan1 = {RCC_BUS_APB1_GRP1, rcc_f1::APB1ENR_CAN1EN};
constexpr tStm32ClockGate kGatePwr = {RCC_BUS_APB1_GRP1, rcc_f1::APB1ENR_PWREN};
constexpr tStm32ClockGate kGateSyscfg = {RCC_BUS_APB2_GRP1, rcc_f1::APB2ENR_AFIOEN}; /* AFIO */
#elif (KVR_STM32_FAMILY == KVR_STM32_F0) || (KVR_STM32_FAMILY == KVR_STM32_F3)
#if (KVR_STM32_FAMILY == KVR_STM32_F0)
namespace rcc_fam = rcc_f0;
constexpr tRccBus kApb2 = RCC_BUS_APB1_GRP2; /* the F0 layout keeps APB2ENR in this slot */
#else
namespace rcc_fam = rcc_f3;
constexpr tRccBus kApb2 = RCC_BUS_APB2_GRP1;
#endif
/* AHBENR: GPIOx at bit 17 + x (A to F). */
constexpr tStm32ClockGate kGateGpio[] = {{RCC_BUS_AHB1, rcc_fam::AHBENR_GPIOAEN},      {RCC_BUS_AHB1, rcc_fam::AHBENR_GPIOAEN << 1},
                                         {RCC_BUS_AHB1, rcc_fam::AHBENR_GPIOAEN << 2}, {RCC_BUS_AHB1, rcc_fam::AHBENR_GPIOAEN << 3},
                                         {RCC_BUS_AHB1, rcc_fam::AHBENR_GPIOAEN << 4}, {RCC_BUS_AHB1, rcc_fam::AHBENR_GPIOFEN}};
constexpr tStm32ClockGate kGateUsart2 = {RCC_BUS_APB1_GRP1, rcc_fam::APB1ENR_USART2EN};
constexpr tStm32ClockGate kGateCan1 = {RCC_BUS_APB1_GRP1, rcc_fam::APB1ENR_CANEN};
constexpr tStm32ClockGate kGatePwr = {RCC_BUS_APB1_GRP1, rcc_fam::APB1ENR_PWREN};
constexpr tStm32ClockGate kGateSyscfg = {kApb2, rcc_fam::APB2ENR_SYSCFGEN};
#elif (KVR_STM32_FAMILY == KVR_STM32_L4)
constexpr tStm32ClockGate kGateGpio[] = {
    {RCC_BUS_AHB2, rcc_l4::AHB2ENR_GPIOAEN}, {RCC_BUS_AHB2, rcc_l4::AHB2ENR_GPIOBEN},
    {RCC_BUS_AHB2, rcc_l4::AHB2ENR_GPIOCEN}, {RCC_BUS_AHB2, rcc_l4::AHB2ENR_GPIOCEN << 1}};
constexpr tStm32ClockGate kGateUsart2 = {RCC_BUS_APB1_GRP1, rcc_l4::APB1ENR1_USART2EN};
constexpr tStm32ClockGate kGateCan1 = {RCC_BUS_APB1_GRP1, rcc_l4::APB1ENR1_CAN1EN};
constexpr tStm32ClockGate kGatePwr = {RCC_BUS_APB1_GRP1, rcc_l4::APB1ENR1_PWREN};
constexpr tStm32ClockGate kGateSyscfg = {RCC_BUS_APB2_GRP1, rcc_l4::APB2ENR_SYSCFGEN};
#elif (KVR_STM32_FAMILY == KVR_STM32_G0)
constexpr tStm32ClockGate kGateGpio[] = {
    {RCC_BUS_IOP, rcc_g0::IOPENR_GPIOAEN}, {RCC_BUS_IOP, rcc_g0::IOPENR_GPIOBEN},
    {RCC_BUS_IOP, rcc_g0::IOPENR_GPIOCEN}, {RCC_BUS_IOP, rcc_g0::IOPENR_GPIOCEN << 1}};
constexpr tStm32ClockGate kGateUsart2 = {RCC_BUS_APB1_GRP1, rcc_g0::APBENR1_USART2EN};
constexpr tStm32ClockGate kGatePwr = {RCC_BUS_APB1_GRP1, rcc_g0::APBENR1_PWREN};
constexpr tStm32ClockGate kGateSyscfg = {RCC_BUS_APB1_GRP2, rcc_g0::APBENR2_SYSCFGEN};
#endif

} /* namespace stm32 */

#endif /* KVR_STM32_HAL_RCC_H */
