/* The Olimex STM32-P207 card interface for the SPI-mode card driver. */
#include "sd_spi_stm32.h"

namespace rcc = stm32::rcc_f2f4f7;

/* SPI3 on PC10 (clock), PC11 (data in), PC12 (data out), card select PD2; APB1 at 30 MHz:
 * /128 = 234 kHz for the identification, /2 = 15 MHz after it. */
const tStm32SdSpi sdSpiBoard = {
  stm32::SPI3_BASE,
  {STM32_CLOCK(AHB1_GRP1, rcc::AHB1ENR_GPIOEN(2U)), STM32_CLOCK(AHB1_GRP1, rcc::AHB1ENR_GPIOEN(3U)),
   STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_SPI3EN)},
  3U,
  {GPIOD_BASE, Stm32Output(GPIO_PIN_2, LL_GPIO_SPEED_FREQ_HIGH)},
  {{GPIOC_BASE, Stm32Alternate(GPIO_PIN_10 | GPIO_PIN_11 | GPIO_PIN_12, 6U)}, {}},
  1U,
  {GPIOC_BASE, Stm32Output(GPIO_PIN_12, LL_GPIO_SPEED_FREQ_VERY_HIGH)},
  {GPIOC_BASE, Stm32Alternate(GPIO_PIN_12, 6U)},
  LL_SPI_BAUDRATEPRESCALER_DIV128,
  LL_SPI_BAUDRATEPRESCALER_DIV2,
};
