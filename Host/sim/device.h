// The one interface of a memory-mapped peripheral model. A model is written once and serves
// two clients: host builds, where the register-level code reaches it through the memory
// helpers (MapDevice below), and the image emulator, whose Unicorn MMIO hooks dispatch the
// emulated CPU's loads and stores to it. Both hand it offsets from its base address.
//
// Writing a model:
//   - Read and Write take 32-bit register values at word-aligned offsets; the emulator turns
//     byte and half-word accesses into those (a read takes the bits of the word, a write
//     passes the value shifted to its byte lane).
//   - Side effects happen at once (a flag set by a write reads back set on the next read);
//     what takes time on the chip and matters to the code under test advances in Tick.
//   - Tick(cycles) is called with the core clock cycles that passed since the last call
//     (the emulator: one cycle per executed instruction; host builds do not tick, so a
//     model must not depend on ticks unless its client turns timing on).
//   - A model never blocks and never throws, except host::PowerCut from the simulated flash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvr_types.h"

namespace host {

class Device {
 public:
  virtual ~Device() = default;
  virtual kvr_int32u Read(kvr_addr offset) = 0;
  virtual void Write(kvr_addr offset, kvr_int32u value) = 0;
  virtual void Tick(std::uint64_t cycles) { (void)cycles; }
};

// One device at its place in a chip's memory map.
struct DeviceMapping {
  kvr_addr base;
  kvr_int32u size;
  Device *device;
  std::string name;
};

// Host builds: maps each device into the simulated memory map (host_sim), replacing what
// was mapped at its base before.
void MapDevices(const std::vector<DeviceMapping> &devices);
void UnmapDevices(const std::vector<DeviceMapping> &devices);

}  // namespace host
