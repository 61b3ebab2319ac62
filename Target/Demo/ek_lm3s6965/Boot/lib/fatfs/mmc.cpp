/* The EK-LM3S6965 card interface: SSI0 in SPI mode 0 on PA2 (clock), PA4 (data in) and
 * PA5 (data out), card select on PD0 (low = selected). Exchanges block on the SSI FIFOs
 * without a time-out, and nothing in them serves a watchdog. */
#include "boot.h"
#include "sd_spi.h"
#include "ti_hw.h"
#include "ti_sysctl.h"
#include "ti_gpio.h"
#include "ti_ssi.h"

namespace {
constexpr kvr_addr  kSsi = ti::SSI0_BASE;
constexpr kvr_addr  kSsiPort = ti::GPIO_PORTA_BASE;
constexpr kvr_int8u kSsiPins = GPIO_PIN_2 | GPIO_PIN_4 | GPIO_PIN_5;
constexpr kvr_int8u kDataOutPin = GPIO_PIN_5;
constexpr kvr_addr  kSelectPort = ti::GPIO_PORTD_BASE;
constexpr kvr_int8u kSelectPin = GPIO_PIN_0;
constexpr kvr_int32u kSlowClockHz = 400000U;
constexpr kvr_int32u kFastClockMaxHz = 12500000U;

void ConfigureSsi(kvr_int32u bit_rate)
{
  SSIConfigSetExpClk(kSsi, SysCtlClockGet(), SSI_FRF_MOTO_MODE_0, SSI_MODE_MASTER, bit_rate, 8U);
}

void SsiPinsToPeripheral(kvr_int8u pins)
{
  GPIOPinTypeSSI(kSsiPort, pins);
  GPIOPadConfigSet(kSsiPort, pins, GPIO_STRENGTH_4MA, GPIO_PIN_TYPE_STD_WPU);
}
} /* namespace */

void SdSpiPowerOn(void)
{
  SysCtlPeripheralEnable(SYSCTL_PERIPH_SSI0);
  SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOA);
  SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOD);
  /* Card select high before the pin drives: the data latch is set first, so the pin starts
   * driving high without a low pulse the card could take as a select. Written again once it
   * is an output, for GPIO blocks that keep the data of output pins only. */
  GPIOPinWrite(kSelectPort, kSelectPin, kSelectPin);
  GPIOPinTypeGPIOOutput(kSelectPort, kSelectPin);
  GPIOPadConfigSet(kSelectPort, kSelectPin, GPIO_STRENGTH_4MA, GPIO_PIN_TYPE_STD_WPU);
  GPIOPinWrite(kSelectPort, kSelectPin, kSelectPin);
  SsiPinsToPeripheral(kSsiPins);
  /* Configured only while disabled: a repeated initialisation finds it running. */
  SSIDisable(kSsi);
  ConfigureSsi(kSlowClockHz);
  SSIEnable(kSsi);
}

void SdSpiSetMaxSpeed(void)
{
  kvr_int32u rate = SysCtlClockGet() / 2U;
  if (rate > kFastClockMaxHz)
  {
    rate = kFastClockMaxHz;
  }
  SSIDisable(kSsi);
  ConfigureSsi(rate);
  SSIEnable(kSsi);
}

void SdSpiSelectLine(bool selected)
{
  GPIOPinWrite(kSelectPort, kSelectPin, selected ? 0U : kSelectPin);
}

void SdSpiDataOutForcedHigh(bool forced)
{
  if (forced)
  {
    /* High in the latch before the pin leaves the SSI, and again once it drives. */
    GPIOPinWrite(kSsiPort, kDataOutPin, kDataOutPin);
    GPIOPinTypeGPIOOutput(kSsiPort, kDataOutPin);
    GPIOPinWrite(kSsiPort, kDataOutPin, kDataOutPin);
  }
  else
  {
    SsiPinsToPeripheral(kDataOutPin);
  }
}

BYTE SdSpiExchange(BYTE data)
{
  kvr_int32u received;
  SSIDataPut(kSsi, data);
  SSIDataGet(kSsi, &received);
  return (BYTE)(received & 0xFFU);
}

void SdSpiClockTrainByte(void)
{
  (void)SdSpiExchange(0xFFU);
}

void SdSpiService(void)
{
}
