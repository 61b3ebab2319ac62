// A register model of one STM32 SPI in master mode, for either design (stm32_spi_regs.h),
// with the device on the bus as a byte exchange (an SD card model in SPI mode). What the
// card layer meets on the chip: frames only while enabled as master with a valid slave
// select (a low internal select raises a mode fault and drops SPE and MSTR), the receive
// buffer (one frame, or the newer design's 4-byte FIFO) that overruns when not read and then
// keeps its old contents, OVR cleared by reading DR then SR, and the newer design's data
// packing (a 16-bit access carries two frames). The bit rate of every frame is recorded.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "device.h"
#include "kvr_lib_types.h"
#include "stm32_spi_regs.h"

namespace host::stm32 {

class SpiModel : public host::Device {
 public:
  explicit SpiModel(bool fifo_design);
  // With the access width where the client knows it (host builds, MapDeviceSized).
  kvr_int32u Read(kvr_addr offset, unsigned size);
  void Write(kvr_addr offset, kvr_int32u value, unsigned size);
  // The emulator's word accesses: DR as one 8-bit frame.
  kvr_int32u Read(kvr_addr offset) override { return Read(offset, offset == ::stm32::spi::DR ? 1U : 4U); }
  void Write(kvr_addr offset, kvr_int32u value) override
  {
    if (offset == ::stm32::spi::DR) {
      Write(offset, value & 0xFFU, 1U);
    } else {
      Write(offset, value, 4U);
    }
  }

  // ---- test side ----
  bool fifo_design;
  std::function<kvr_int8u(kvr_int8u)> peer;  // the device: byte out, byte back (none: 0xFF)
  kvr_int32u cr1 = 0U, cr2 = 0U;
  bool overrun = false;
  bool mode_fault = false;
  std::vector<kvr_int32u> frame_divisors;  // bus clock divisor of every frame sent
  std::vector<std::string> faults;          // misuse the chip ignores or punishes
  std::deque<kvr_int8u> rx;

 private:
  void Frame(kvr_int8u out);
  bool ovr_read_dr_ = false;  // DR read since OVR: the SR read that follows clears it
};

}  // namespace host::stm32
