// Register model of the LM3S GPIO ports A to G: masked data access (address bits 9:2 select
// the pins), direction, alternate function, pad registers and the commit lock. Pins read
// the level driven on them: outputs their data latch, inputs what the board drives (the
// pull-ups make an undriven pin high). Digital enable is stored but not enforced on reads.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "device.h"
#include "kvr_types.h"

namespace host::ti {

constexpr int kGpioPorts = 7;  // A ... G

struct GpioModel {
  // Level driven from outside per port (A = 0 ... G = 6); undriven pins read high.
  kvr_int8u input[kGpioPorts] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  kvr_int8u output[kGpioPorts] = {};  // data latch
  kvr_int8u dir[kGpioPorts] = {};
  kvr_int8u afsel[kGpioPorts] = {};
  kvr_int8u pullup[kGpioPorts] = {};
  kvr_int8u pulldown[kGpioPorts] = {};
  kvr_int8u den[kGpioPorts] = {};
  kvr_int8u odr[kGpioPorts] = {};
  kvr_int8u slr[kGpioPorts] = {};
  kvr_int8u drive[3][kGpioPorts] = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {}, {}};  // DR2R, DR4R, DR8R
  kvr_int8u commit[kGpioPorts] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  bool unlocked[kGpioPorts] = {};

  // After each data write: the port and the output pins it addressed.
  std::function<void(int port, kvr_int8u pins)> on_write;

  // What the pins of a port read now.
  kvr_int8u Level(int port) const
  {
    return static_cast<kvr_int8u>((output[port] & dir[port]) | (input[port] & ~dir[port]));
  }
};

// One port of the model as a device (its 4 KB register aperture).
class GpioPort : public Device {
 public:
  GpioPort(GpioModel *model, int index) : m_(model), p_(index) {}
  kvr_int32u Read(kvr_addr offset) override;
  void Write(kvr_addr offset, kvr_int32u value) override;

 private:
  kvr_int8u *Field(kvr_addr offset);
  GpioModel *m_;
  int p_;
};

// Base address of port `index` (0 = A).
kvr_addr GpioPortBase(int index);

}  // namespace host::ti
