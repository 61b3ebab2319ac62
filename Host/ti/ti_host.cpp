// Host implementations of the TI driver library calls: the same functions as
// Target/Lib/ti, driving the models of ti_host.h instead of registers.
#include "ti_host.h"

#include <stdexcept>

#include "host_sim.h"
#include "nor_flash.h"
#include "ti_flash.h"
#include "ti_gpio.h"
#include "ti_hw.h"
#include "ti_sysctl.h"
#include "ti_ssi.h"
#include "ti_uart.h"

namespace host {
namespace ti {
namespace {
UartModel uart0;
GpioModel gpio;
SsiModel ssi0;
NorFlash *flash;
kvr_int32u rcc = 0x078E3AD1U;  // internal oscillator, PLL off
kvr_int32u gated[3];

void SetPins(kvr_int8u &reg, kvr_int8u pins, bool set)
{
  reg = static_cast<kvr_int8u>(set ? (reg | pins) : (reg & ~pins));
}
}  // namespace

UartModel &Uart0() { return uart0; }
GpioModel &Gpio() { return gpio; }
SsiModel &Ssi0() { return ssi0; }
void SetFlash(NorFlash *f) { flash = f; }

int GpioPortIndex(kvr_addr base)
{
  switch (base) {
    case ::ti::GPIO_PORTA_BASE: return 0;
    case ::ti::GPIO_PORTB_BASE: return 1;
    case ::ti::GPIO_PORTC_BASE: return 2;
    case ::ti::GPIO_PORTD_BASE: return 3;
    case ::ti::GPIO_PORTE_BASE: return 4;
    case ::ti::GPIO_PORTF_BASE: return 5;
    case ::ti::GPIO_PORTG_BASE: return 6;
    default: throw std::invalid_argument("not a GPIO port base address");
  }
}

void ResetPeripherals()
{
  uart0 = UartModel{};
  gpio = GpioModel{};
  ssi0 = SsiModel{};
  flash = nullptr;
  rcc = 0x078E3AD1U;
  gated[0] = gated[1] = gated[2] = 0U;
}

}  // namespace ti
}  // namespace host

using namespace host::ti;

// ---- system control ----
void SysCtlDelay(kvr_int32u loops) { (void)loops; }

void SysCtlClockSet(kvr_int32u config)
{
  rcc = config;
  host::SetCoreClockHz(SysCtlClockGet());
}

kvr_int32u SysCtlClockGet(void)
{
  const kvr_int32u divisor = ((rcc & ::ti::RCC_SYSDIV_M) >> ::ti::RCC_SYSDIV_SHIFT) + 1U;
  if ((rcc & ::ti::RCC_BYPASS) == 0U) return ::ti::PLL_DIVIDER_INPUT_HZ / divisor;
  const kvr_int32u osc = 8000000U;
  return ((rcc & ::ti::RCC_USESYSDIV) != 0U) ? osc / divisor : osc;
}

void SysCtlPeripheralEnable(kvr_int32u peripheral)
{
  if ((peripheral >> 28) > 5U) throw std::invalid_argument("unknown peripheral identifier");
  gated[SysCtlPeripheralRegOffset(peripheral) / 4U] |= SysCtlPeripheralMask(peripheral);
}

// ---- GPIO ----
void GPIODirModeSet(kvr_addr port, kvr_int8u pins, kvr_int32u mode)
{
  const int p = GpioPortIndex(port);
  SetPins(gpio.dir[p], pins, (mode & GPIO_DIR_MODE_OUT) != 0U);
  SetPins(gpio.afsel[p], pins, (mode & GPIO_DIR_MODE_HW) != 0U);
}

void GPIOPadConfigSet(kvr_addr port, kvr_int8u pins, kvr_int32u strength, kvr_int32u type)
{
  (void)strength;
  SetPins(gpio.pullup[GpioPortIndex(port)], pins, (type & 0x2U) != 0U);
}

kvr_int32u GPIOPinRead(kvr_addr port, kvr_int8u pins)
{
  const int p = GpioPortIndex(port);
  const kvr_int8u value = static_cast<kvr_int8u>((gpio.output[p] & gpio.dir[p]) | (gpio.input[p] & ~gpio.dir[p]));
  return value & pins;
}

void GPIOPinWrite(kvr_addr port, kvr_int8u pins, kvr_int8u value)
{
  const int p = GpioPortIndex(port);
  const kvr_int8u mask = static_cast<kvr_int8u>(pins & gpio.dir[p]);
  gpio.output[p] = static_cast<kvr_int8u>((gpio.output[p] & ~mask) | (value & mask));
  // PD0 selects the SD card on SSI0 (low = selected).
  if (p == 3 && (mask & GPIO_PIN_0) != 0U && ssi0.card != nullptr) ssi0.card->Select((gpio.output[3] & GPIO_PIN_0) == 0U);
}

void GPIOPinTypeGPIOOutput(kvr_addr port, kvr_int8u pins) { GPIODirModeSet(port, pins, GPIO_DIR_MODE_OUT); }
void GPIOPinTypeGPIOInput(kvr_addr port, kvr_int8u pins) { GPIODirModeSet(port, pins, GPIO_DIR_MODE_IN); }
void GPIOPinTypeUART(kvr_addr port, kvr_int8u pins) { GPIODirModeSet(port, pins, GPIO_DIR_MODE_HW); }
void GPIOPinTypeSSI(kvr_addr port, kvr_int8u pins) { GPIODirModeSet(port, pins, GPIO_DIR_MODE_HW); }

// ---- UART ----
void UARTConfigSetExpClk(kvr_addr base, kvr_int32u clock_hz, kvr_int32u baud, kvr_int32u config)
{
  (void)base;
  (void)clock_hz;
  (void)config;
  uart0.configured = true;
  uart0.baud = baud;
}

kvr_int32s UARTCharGetNonBlocking(kvr_addr base)
{
  (void)base;
  if (uart0.poll) uart0.poll();
  if (uart0.rx.empty()) return -1;
  const kvr_int8u c = uart0.rx.front();
  uart0.rx.pop_front();
  return c;
}

bool UARTCharPutNonBlocking(kvr_addr base, kvr_int8u data)
{
  (void)base;
  if (uart0.stuck) return false;
  uart0.tx.push_back(data);
  if (uart0.sink) uart0.sink(data);
  return true;
}

bool UARTSpaceAvail(kvr_addr base)
{
  (void)base;
  return !uart0.stuck;
}

bool UARTBusy(kvr_addr base)
{
  (void)base;
  return uart0.stuck;
}

// ---- SSI ----
void SSIConfigSetExpClk(kvr_addr base, kvr_int32u clock_hz, kvr_int32u protocol, kvr_int32u mode,
                        kvr_int32u bit_rate, kvr_int32u width)
{
  (void)base;
  (void)clock_hz;
  (void)protocol;
  (void)mode;
  (void)width;
  if (ssi0.enabled) throw std::logic_error("SSI configured while enabled");
  ssi0.bit_rate = bit_rate;
}

void SSIEnable(kvr_addr base)
{
  (void)base;
  ssi0.enabled = true;
}

void SSIDisable(kvr_addr base)
{
  (void)base;
  ssi0.enabled = false;
}

void SSIDataPut(kvr_addr base, kvr_int32u data)
{
  (void)base;
  if (!ssi0.enabled) throw std::logic_error("SSI used while disabled: the transfer would never end");
  ++ssi0.exchanges;
  const kvr_int8u out = static_cast<kvr_int8u>(data);
  // The data-out pin forced to a GPIO carries no data; the card sees the line high.
  const bool mosi_peripheral = (gpio.afsel[0] & GPIO_PIN_5) != 0U;
  const kvr_int8u on_wire = mosi_peripheral ? out : 0xFFU;
  ssi0.rx.push_back(ssi0.card != nullptr ? ssi0.card->Exchange(on_wire) : 0xFFU);
}

void SSIDataGet(kvr_addr base, kvr_int32u *data)
{
  (void)base;
  if (ssi0.rx.empty()) throw std::logic_error("SSI receive with nothing sent: the wait would never end");
  *data = ssi0.rx.front();
  ssi0.rx.pop_front();
}

kvr_int32s SSIDataGetNonBlocking(kvr_addr base, kvr_int32u *data)
{
  (void)base;
  if (ssi0.rx.empty()) return 0;
  *data = ssi0.rx.front();
  ssi0.rx.pop_front();
  return 1;
}

// ---- flash controller ----
kvr_int32s FlashProgram(const kvr_int32u *data, kvr_addr address, kvr_int32u count)
{
  if (flash == nullptr) throw std::logic_error("no simulated flash attached");
  if ((address & 3U) != 0U || (count & 3U) != 0U) return -1;
  for (kvr_int32u done = 0U; done < count; done += 4U) {
    if (!flash->Program32(address + done, data[done / 4U])) return -1;
  }
  return 0;
}

kvr_int32s FlashClear(kvr_addr address)
{
  if (flash == nullptr) throw std::logic_error("no simulated flash attached");
  return flash->EraseUnitAt(address) ? 0 : -1;
}
