// The simulated chip under host builds: memory map, clock, SysTick, interrupt mask, reset,
// and the events that end a run (user program started, failed assertion, power cut).
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "kvr_types.h"

namespace host {

// ---- events that leave the simulated bootloader ----
struct ProgramStarted {
  kvr_addr entry;
};
struct AssertionFailed {
  std::string file;
  kvr_int32u line;
};
struct PowerCut {};
struct SystemReset {};

// ---- memory map ----
// A simulated memory region backed by host storage. Addresses in [base, base+size) are
// translated onto `storage`; every other address is passed through as a host address.
void MapMemory(kvr_addr base, kvr_int32u size, kvr_int8u *storage, const char *name);
// A simulated peripheral: 32-bit register reads and writes in [base, base+size) go to the
// callbacks (byte and half-word accesses to a device are refused).
using DeviceRead = std::function<kvr_int32u(kvr_addr addr)>;
using DeviceWrite = std::function<void(kvr_addr addr, kvr_int32u value)>;
void MapDevice(kvr_addr base, kvr_int32u size, DeviceRead read, DeviceWrite write, const char *name);
// Memory that a model watches, as a flash controller watches its array: once hooked, reads of
// any width at [base, base+size) of the region at `base` go to `read` and writes to `write`
// (either may be empty: then the storage serves). Translate still gives the storage.
using MemoryRead = std::function<kvr_int32u(kvr_addr addr, unsigned size)>;
using MemoryWrite = std::function<void(kvr_addr addr, kvr_int32u value, unsigned size)>;
void HookMemory(kvr_addr base, MemoryRead read, MemoryWrite write);
// A device whose registers take accesses of any naturally aligned width (8, 16 or 32 bits),
// told to the model with the width: as an SPI data register, where the width is the frame.
void MapDeviceSized(kvr_addr base, kvr_int32u size, MemoryRead read, MemoryWrite write, const char *name);
void UnmapAll();
// Removes the region that starts at `base` (nothing when there is none).
void Unmap(kvr_addr base);
// The host pointer behind a simulated address range, or nullptr when it is not mapped memory.
kvr_int8u *Translate(kvr_addr addr, kvr_int32u len);

// ---- time ----
// Simulated time since the start of the run. Tests advance it; the board runner lets it
// follow the host's monotonic clock.
std::uint64_t NowNs();
void AdvanceUs(std::uint64_t us);
void AdvanceMs(std::uint64_t ms);
void FollowMonotonicClock(bool on);
// Time that passes at every read of SysTick's control and status register, so that code
// polling the millisecond timer sees time pass without the test stepping it (0: none).
void AdvancePerSysTickRead(std::uint64_t us);
// Core clock of the simulated chip, used by the SysTick model.
void SetCoreClockHz(std::uint32_t hz);
std::uint32_t CoreClockHz();

// ---- core state ----
bool IrqMasked();
kvr_addr VectorTableOffset();
// Back to the state after power-up: memory map kept, SysTick and SCB cleared, interrupts on.
void ResetCore();

}  // namespace host
