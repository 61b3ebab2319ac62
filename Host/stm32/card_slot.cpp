// The STM32 SD card slot's wiring; see card_slot.h.
#include "card_slot.h"

namespace host::stm32 {

void ConnectSpiCard(SpiModel &spi, SdCardModel *card, const GpioModel &select_port, unsigned select_pin)
{
  if (card == nullptr) {
    spi.peer = nullptr;
    return;
  }
  // The lambda keeps a pointer to the port, so the pin is read afresh before each byte: a low
  // level selects the card, a high one deselects it before the exchange.
  const GpioModel *port = &select_port;
  spi.peer = [card, port, select_pin](kvr_int8u out) {
    card->Select(!port->Level(select_pin));
    return card->Exchange(out);
  };
}

void ClockSdioFrom(SdioModel &sdio, const RccModel &rcc, kvr_int32u hse_hz)
{
  const RccModel *clocks = &rcc;
  sdio.kernel_hz = [clocks, hse_hz] { return clocks->Pll48Hz(hse_hz); };
}

}  // namespace host::stm32
