#include "ti_chip.h"

#include "sd_card_model.h"
#include "ti_hw.h"
#include "ti_sysctl.h"

namespace host::ti {
namespace {
constexpr int kPortA = 0, kPortD = 3;
constexpr kvr_int8u kSsiTxPin = 1U << 5;    // PA5
constexpr kvr_int8u kCardSelectPin = 1U << 0;  // PD0, low = selected
}  // namespace

Lm3sPeripherals::Lm3sPeripherals()
{
  uart0.clock_hz = [this] { return sysctl.ClockHz(); };
  ssi0.clock_hz = [this] { return sysctl.ClockHz(); };
  ssi0.data_out_driven = [this] { return (gpio.afsel[kPortA] & kSsiTxPin) != 0U; };
  gpio.on_write = [this](int port, kvr_int8u pins) {
    if (port == kPortD && (pins & kCardSelectPin) != 0U && ssi0.card != nullptr) {
      ssi0.card->Select((gpio.output[kPortD] & kCardSelectPin) == 0U);
    }
  };
}

bool Lm3sPeripherals::Clocked(const Device *device) const
{
  constexpr kvr_int32u kGpio[kGpioPorts] = {SYSCTL_PERIPH_GPIOA, SYSCTL_PERIPH_GPIOB, SYSCTL_PERIPH_GPIOC,
                                            SYSCTL_PERIPH_GPIOD, SYSCTL_PERIPH_GPIOE, SYSCTL_PERIPH_GPIOF,
                                            SYSCTL_PERIPH_GPIOG};
  kvr_int32u gate = 0U;  // system control and the flash controller have no gate
  if (device == &uart0) gate = SYSCTL_PERIPH_UART0;
  if (device == &ssi0) gate = SYSCTL_PERIPH_SSI0;
  for (int p = 0; p < kGpioPorts; ++p) {
    if (device == &ports[p]) gate = kGpio[p];
  }
  return gate == 0U || sysctl.Gated(gate);
}

std::vector<DeviceMapping> Lm3sPeripherals::Devices()
{
  using namespace ::ti;
  std::vector<DeviceMapping> d = {
      {SYSCTL_BASE, SYSCTL_SIZE, &sysctl, "system control"},
      {FLASH_CTRL_BASE, FLASH_CTRL_SIZE, &flash_ctrl, "flash controller"},
      {UART0_BASE, UART_PORT_SIZE, &uart0, "UART0"},
      {SSI0_BASE, SSI_PORT_SIZE, &ssi0, "SSI0"},
      {ETH_BASE, ETH_SIZE, &eth, "Ethernet"},
  };
  static const char *const kNames[kGpioPorts] = {"GPIO A", "GPIO B", "GPIO C", "GPIO D", "GPIO E", "GPIO F", "GPIO G"};
  for (int p = 0; p < kGpioPorts; ++p) d.push_back({GpioPortBase(p), GPIO_PORT_SIZE, &ports[p], kNames[p]});
  return d;
}

}  // namespace host::ti
