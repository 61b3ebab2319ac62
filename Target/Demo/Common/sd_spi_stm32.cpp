/* SPI-mode SD card hardware on the STM32 boards: the steps sd_spi.cpp asks of a board, for
 * the peripheral and pins of the board's table. Every wait on a flag is bounded by the
 * millisecond timer. */
#include "sd_spi.h"
#include "sd_spi_stm32.h"

namespace {
constexpr kvr_int32u kExchangeTimeoutMs = 50U;
constexpr kvr_int32u kTrainTimeoutMs = 100U;

SPI_TypeDef *Spi(void) { return Stm32Instance<SPI_TypeDef>(sdSpiBoard.spi); }

void Configure(uint32_t prescaler)
{
  LL_SPI_InitTypeDef init = {};
  init.TransferDirection = LL_SPI_FULL_DUPLEX;
  init.Mode = LL_SPI_MODE_MASTER;
  init.DataWidth = LL_SPI_DATAWIDTH_8BIT;
  init.ClockPolarity = LL_SPI_POLARITY_LOW;
  init.ClockPhase = LL_SPI_PHASE_1EDGE;
  init.NSS = LL_SPI_NSS_SOFT;
  init.BaudRate = prescaler;
  init.BitOrder = LL_SPI_MSB_FIRST;
  init.CRCCalculation = LL_SPI_CRCCALCULATION_DISABLE;
  init.CRCPoly = 7U;
  LL_SPI_Disable(Spi());
  (void)LL_SPI_Init(Spi(), &init);
  LL_SPI_Enable(Spi());
}

void PinSetup(const tStm32PinSetup &p) { (void)LL_GPIO_Init(Stm32Port(p.port), &p.init); }

/* Waits until `flag` reads 1, at most `limit_ms`; true when it did. */
bool WaitFlag(uint32_t (*flag)(SPI_TypeDef *), kvr_int32u limit_ms, bool serve)
{
  const kvr_int32u start = TimerGet();
  while (flag(Spi()) == 0U)
  {
    if ((TimerGet() - start) > limit_ms)
    {
      return false;
    }
    if (serve)
    {
      CopService();
    }
  }
  return true;
}
} /* namespace */

void SdSpiPowerOn(void)
{
  for (kvr_int8u i = 0U; i < sdSpiBoard.clock_count; ++i)
  {
    sdSpiBoard.clocks[i].enable(sdSpiBoard.clocks[i].periph);
  }
  /* Card select high before the pin becomes an output. */
  SdSpiSelectLine(false);
  PinSetup(sdSpiBoard.select);
  for (kvr_int8u i = 0U; i < sdSpiBoard.bus_count; ++i)
  {
    PinSetup(sdSpiBoard.bus[i]);
  }
  Configure(sdSpiBoard.slow_prescaler);
}

void SdSpiSetMaxSpeed(void)
{
  Configure(sdSpiBoard.fast_prescaler);
}

void SdSpiSelectLine(bool selected)
{
  GPIO_TypeDef *port = Stm32Port(sdSpiBoard.select.port);
  if (selected)
  {
    LL_GPIO_ResetOutputPin(port, sdSpiBoard.select.init.Pin);
  }
  else
  {
    LL_GPIO_SetOutputPin(port, sdSpiBoard.select.init.Pin);
  }
}

void SdSpiDataOutForcedHigh(bool forced)
{
  if (forced)
  {
    PinSetup(sdSpiBoard.data_out_gpio);
    LL_GPIO_SetOutputPin(Stm32Port(sdSpiBoard.data_out_gpio.port), sdSpiBoard.data_out_gpio.init.Pin);
  }
  else
  {
    PinSetup(sdSpiBoard.data_out_spi);
  }
}

/* The previous exchange has ended, so the byte goes out at once; no answer within 50 ms
 * gives 0 and leaves the data register unread. */
BYTE SdSpiExchange(BYTE data)
{
  LL_SPI_TransmitData8(Spi(), data);
  if (!WaitFlag(LL_SPI_IsActiveFlag_RXNE, kExchangeTimeoutMs, true))
  {
    return 0U;
  }
  return LL_SPI_ReceiveData8(Spi());
}

/* The received byte is read and dropped, so that neither a stale byte nor an overrun is left
 * for the first command's response. */
void SdSpiClockTrainByte(void)
{
  (void)WaitFlag(LL_SPI_IsActiveFlag_TXE, kTrainTimeoutMs, false);
  LL_SPI_TransmitData8(Spi(), 0xFFU);
  if (WaitFlag(LL_SPI_IsActiveFlag_RXNE, kTrainTimeoutMs, false))
  {
    (void)LL_SPI_ReceiveData8(Spi());
  }
}

void SdSpiService(void)
{
  CopService();
}
