/* The Olimexino-STM32 card interface for the SPI-mode card driver. */
#include "sd_spi_stm32.h"

namespace rcc = stm32::rcc_f1;

/* SPI2 on PB13 (clock), PB14 (data in), PB15 (data out), card select PD2; APB1 at 36 MHz:
 * /256 = 140.6 kHz for the identification, /4 = 9 MHz after it. */
const tStm32SdSpi sdSpiBoard = {
  stm32::SPI2_BASE,
  {STM32_CLOCK(APB2_GRP1, rcc::APB2ENR_IOPBEN), STM32_CLOCK(APB2_GRP1, rcc::APB2ENR_IOPDEN),
   STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_SPI2EN)},
  3U,
  {GPIOD_BASE, Stm32Output(GPIO_PIN_2)},
  {{GPIOB_BASE, Stm32Alternate(GPIO_PIN_13 | GPIO_PIN_15)}, {GPIOB_BASE, Stm32Input(GPIO_PIN_14)}},
  2U,
  {GPIOB_BASE, Stm32Output(GPIO_PIN_15, LL_GPIO_SPEED_FREQ_HIGH)},
  {GPIOB_BASE, Stm32Alternate(GPIO_PIN_15)},
  LL_SPI_BAUDRATEPRESCALER_DIV256,
  LL_SPI_BAUDRATEPRESCALER_DIV4,
};
