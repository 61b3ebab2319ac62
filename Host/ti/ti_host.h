// Host models behind the TI driver library calls: UART0 with a receive queue and a transmit
// sink, GPIO input levels and outputs, SSI0 carrying an SD card, the clock tree, and the
// flash controller over a simulated NOR flash.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "kvr_types.h"
#include "sd_card_model.h"

namespace host {
class NorFlash;

namespace ti {

struct UartModel {
  std::deque<kvr_int8u> rx;                  // characters waiting to be received
  std::vector<kvr_int8u> tx;                 // everything transmitted
  std::function<void()> poll;                // called before each receive check (fills rx)
  std::function<void(kvr_int8u)> sink;       // called for each transmitted character
  bool stuck = false;                        // transmitter never takes a character
  bool configured = false;
  kvr_int32u baud = 0U;
};

struct GpioModel {
  // Input level per port (A = 0 ... G = 6); pins without an outside driver read high
  // (the board's pull-ups).
  kvr_int8u input[7] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  kvr_int8u output[7] = {};
  kvr_int8u dir[7] = {};
  kvr_int8u afsel[7] = {};
  kvr_int8u pullup[7] = {};
};

struct SsiModel {
  bool enabled = false;
  kvr_int32u bit_rate = 0U;
  std::deque<kvr_int8u> rx;
  SdCardModel *card = nullptr;  // the device on the bus; nullptr: MISO floats high
  std::uint64_t exchanges = 0U;
};

UartModel &Uart0();
GpioModel &Gpio();
SsiModel &Ssi0();
// The flash the controller programs and erases (must be mapped at address 0).
void SetFlash(NorFlash *flash);
// Port index (0 = A) of a GPIO base address.
int GpioPortIndex(kvr_addr base);
// Everything back to its power-up state (flash and card attachments are dropped).
void ResetPeripherals();

}  // namespace ti
}  // namespace host
