/* The Olimex STM32-P405 card interface for the SPI-mode card driver. */
#include "sd_spi_stm32.h"

namespace rcc = stm32::rcc_f2f4f7;

/* SPI2 on PB13 (clock), PB14 (data in), PB15 (data out), alternate function 5, card select
 * PB12; APB1 at 42 MHz: /128 = 328 kHz for the identification, /4 = 10.5 MHz after it. */
const tStm32SdSpi sdSpiBoard = {
  stm32::SPI2_BASE,
  {STM32_CLOCK(AHB1_GRP1, rcc::AHB1ENR_GPIOEN(1U)), STM32_CLOCK(APB1_GRP1, rcc::APB1ENR_SPI2EN), {}},
  2U,
  {GPIOB_BASE, Stm32Output(GPIO_PIN_12, LL_GPIO_SPEED_FREQ_HIGH)},
  {{GPIOB_BASE, Stm32Alternate(GPIO_PIN_13 | GPIO_PIN_14 | GPIO_PIN_15, 5U)}},
  1U,
  {GPIOB_BASE, Stm32Output(GPIO_PIN_15, LL_GPIO_SPEED_FREQ_HIGH)},
  {GPIOB_BASE, Stm32Alternate(GPIO_PIN_15, 5U)},
  LL_SPI_BAUDRATEPRESCALER_DIV128,
  LL_SPI_BAUDRATEPRESCALER_DIV4,
};
