// Host model of the Cortex-M memory map, SysTick, SCB and PRIMASK.
#include "host_sim.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cortexm.h"

// The linker provides these two symbols around the program image. Only their addresses mean
// anything; AddRegion compares new regions against them.
extern "C" char __executable_start;
extern "C" char _end;

namespace host {
namespace {

// One mapped range. A non-null storage makes it memory. With null storage it is a device, served
// by mem_read and mem_write when they are set and the access is aligned, otherwise by read and
// write.
struct Region {
  kvr_addr base;
  kvr_int32u size;
  kvr_int8u *storage;
  DeviceRead read;
  DeviceWrite write;
  std::string name;
  MemoryRead mem_read = nullptr;  // hooks of a watched memory region
  MemoryWrite mem_write = nullptr;
};

std::vector<Region> &Regions()
{
  // Built on first use, so mapping works even from another file's static initialiser. Adding or
  // erasing a region can move the elements, so a pointer from Find must not be kept across such a
  // call.
  static std::vector<Region> regions;
  return regions;
}

[[noreturn]] void Refuse(const char *what, std::uint64_t addr)
{
  std::fprintf(stderr, "host memory: %s (address 0x%llx)\n", what, static_cast<unsigned long long>(addr));
  std::abort();
}

void AddRegion(Region r)
{
  // Summed in 64 bits because a region may end exactly at the top of the address space: 0xFFFFF000
  // + 0x1000 gives 0x100000000, which passes, where a 32-bit sum would wrap to 0.
  const std::uint64_t end = std::uint64_t{r.base} + r.size;
  if (r.size == 0U || end > 0x100000000ULL) Refuse("region does not fit 32 bits", r.base);
  for (const Region &o : Regions()) {
    // Both ranges are half-open, so a region may start right where another ends. Since overlaps
    // abort here, Find can return its first match.
    if (r.base < std::uint64_t{o.base} + o.size && o.base < end) Refuse("regions overlap", r.base);
  }
  // A simulated region must not hide the program's own static objects.
  const auto img_lo = reinterpret_cast<std::uintptr_t>(&__executable_start);
  const auto img_hi = reinterpret_cast<std::uintptr_t>(&_end);
  if (r.base < img_hi && img_lo < end) Refuse("region overlaps the host program", r.base);
  Regions().push_back(std::move(r));
}

const Region *Find(kvr_addr addr)
{
  for (const Region &r : Regions()) {
    // Subtracting after the lower bound check cannot wrap, unlike comparing with base + size for a
    // region that ends at 4 GiB.
    if (addr >= r.base && addr - r.base < r.size) return &r;
  }
  return nullptr;
}

// ---- clock ----
std::uint64_t sim_ns;
// While set, NowNs adds the host time passed since follow_origin to sim_ns; otherwise sim_ns alone
// is the time.
bool follow_clock;
std::uint64_t follow_origin;
std::uint32_t core_hz = 16000000U;
std::uint64_t advance_per_read_ns;  // time passing at every read of SysTick's CSR

std::uint64_t MonotonicNs()
{
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch()).count());
}

// ---- SysTick, SCB, PRIMASK ----
kvr_int32u syst_csr;
kvr_int32u syst_rvr;
std::uint64_t syst_start_cycles;  // cycle count when the counter was last (re)loaded
std::uint64_t syst_seen_wraps;    // wraps already reported through COUNTFLAG
kvr_int32u scb_vtor;
bool primask;

// Derived from time rather than counted: at 16 MHz, 1 ms is 1000000 * 16000000 / 1000000000 =
// 16000 cycles.
std::uint64_t Cycles() { return NowNs() * core_hz / 1000000000ULL; }

std::uint64_t Wraps()
{
  // A stopped counter reports no new wraps, so COUNTFLAG stays clear on reads.
  if ((syst_csr & cm::SYST_CSR_ENABLE) == 0U) return syst_seen_wraps;
  // The counter passes through RVR down to 0, hence the extra one: a reload value of 15999 gives a
  // period of 16000 cycles.
  const std::uint64_t period = std::uint64_t{syst_rvr} + 1U;
  return (Cycles() - syst_start_cycles) / period;
}

kvr_int32u SysTickRead(kvr_addr addr)
{
  switch (addr) {
    case cm::SYST_CSR: {
      // Time moves before the wraps are computed, so the read that pushes the clock over a period
      // already sees COUNTFLAG.
      sim_ns += advance_per_read_ns;
      const std::uint64_t wraps = Wraps();
      kvr_int32u v = syst_csr;
      if (wraps > syst_seen_wraps) v |= cm::SYST_CSR_COUNTFLAG;
      // Reading consumes the flag: however many wraps passed since the last read, COUNTFLAG shows
      // once.
      syst_seen_wraps = wraps;
      return v;
    }
    case cm::SYST_RVR: return syst_rvr;
    case cm::SYST_CVR: {
      if ((syst_csr & cm::SYST_CSR_ENABLE) == 0U) return 0U;
      const std::uint64_t period = std::uint64_t{syst_rvr} + 1U;
      // Turns elapsed cycles into a down-counter. With RVR 9 the period is 10, and 23 cycles after
      // the start the value is 9 - 3 = 6.
      return static_cast<kvr_int32u>((period - 1U) - (Cycles() - syst_start_cycles) % period);
    }
    default: return 0U;
  }
}

void SysTickWrite(kvr_addr addr, kvr_int32u value)
{
  switch (addr) {
    case cm::SYST_CSR:
      // Only the change from disabled to enabled restarts the count; rewriting CSR with ENABLE
      // already set keeps the phase.
      if ((value & cm::SYST_CSR_ENABLE) != 0U && (syst_csr & cm::SYST_CSR_ENABLE) == 0U) {
        syst_start_cycles = Cycles();
        syst_seen_wraps = 0U;
      }
      syst_csr = value & (cm::SYST_CSR_ENABLE | cm::SYST_CSR_TICKINT | cm::SYST_CSR_CLKSOURCE);
      break;
    case cm::SYST_RVR: syst_rvr = value & cm::SYST_RVR_MAX; break;
    case cm::SYST_CVR:  // any write clears the counter and COUNTFLAG
      syst_start_cycles = Cycles();
      syst_seen_wraps = 0U;
      break;
    default: break;
  }
}

kvr_int32u ScbRead(kvr_addr addr) { return (addr == cm::SCB_VTOR) ? scb_vtor : 0U; }

void ScbWrite(kvr_addr addr, kvr_int32u value)
{
  if (addr == cm::SCB_VTOR) {
    // The table offset is a multiple of 128 bytes, so the low seven bits are dropped: 0x08004050
    // is kept as 0x08004000.
    scb_vtor = value & 0xFFFFFF80U;
  } else if (addr == cm::SCB_AIRCR && (value >> 16) == 0x05FAU && (value & cm::SCB_AIRCR_SYSRESETREQ) != 0U) {
    // Reached only with 0x05FA in the upper half-word; a request without that key is ignored. The
    // exception means the store never returns to its caller.
    throw SystemReset{};
  }
}

struct CoreDevices {
  CoreDevices() { Install(); }
  static void Install()
  {
    AddRegion({0xE000E010U, 0x10U, nullptr, SysTickRead, SysTickWrite, "SysTick"});
    AddRegion({0xE000ED00U, 0x40U, nullptr, ScbRead, ScbWrite, "SCB"});
  }
};

void EnsureCore()
{
  // The static's constructor installs the core devices on the first call only; later calls do
  // nothing, even after UnmapAll.
  static CoreDevices devices;
  (void)devices;
}

}  // namespace

void MapMemory(kvr_addr base, kvr_int32u size, kvr_int8u *storage, const char *name)
{
  EnsureCore();
  AddRegion({base, size, storage, nullptr, nullptr, name});
}

void MapDevice(kvr_addr base, kvr_int32u size, DeviceRead read, DeviceWrite write, const char *name)
{
  EnsureCore();
  AddRegion({base, size, nullptr, std::move(read), std::move(write), name});
}

void MapDeviceSized(kvr_addr base, kvr_int32u size, MemoryRead read, MemoryWrite write, const char *name)
{
  EnsureCore();
  // The plain callbacks stay empty, because aligned accesses are handed to the sized hooks set
  // below before those are considered.
  Region r{base, size, nullptr, nullptr, nullptr, name};
  r.mem_read = std::move(read);
  r.mem_write = std::move(write);
  AddRegion(std::move(r));
}

void HookMemory(kvr_addr base, MemoryRead read, MemoryWrite write)
{
  EnsureCore();
  for (Region &r : Regions()) {
    // The base must match exactly and the region must have storage, so a device cannot be hooked.
    // An empty function removes an earlier hook.
    if (r.base == base && r.storage != nullptr) {
      r.mem_read = std::move(read);
      r.mem_write = std::move(write);
      return;
    }
  }
  Refuse("no memory region to hook", base);
}

void UnmapAll()
{
  // Needed before clearing: if the first EnsureCore came after Install below, it would add the
  // core devices a second time and abort on the overlap.
  EnsureCore();
  Regions().clear();
  CoreDevices::Install();
}

void Unmap(kvr_addr base)
{
  EnsureCore();
  std::vector<Region> &regions = Regions();
  for (auto it = regions.begin(); it != regions.end(); ++it) {
    if (it->base == base) {
      regions.erase(it);
      return;
    }
  }
}

kvr_int8u *Translate(kvr_addr addr, kvr_int32u len)
{
  EnsureCore();
  const Region *r = Find(addr);
  if (r == nullptr || r->storage == nullptr) return nullptr;
  // The whole access must lie in the region that holds its first byte; running on into an adjacent
  // region aborts too.
  if (std::uint64_t{addr} + len > std::uint64_t{r->base} + r->size) Refuse("access runs past the end of a region", addr);
  return r->storage + (addr - r->base);
}

std::uint64_t NowNs()
{
  if (follow_clock) return sim_ns + (MonotonicNs() - follow_origin);
  return sim_ns;
}

void AdvanceUs(std::uint64_t us) { sim_ns += us * 1000U; }
void AdvanceMs(std::uint64_t ms) { sim_ns += ms * 1000000U; }

void FollowMonotonicClock(bool on)
{
  // Without this, a repeated switch-on would move follow_origin and lose the time followed so far.
  if (on == follow_clock) return;
  if (on) {
    follow_origin = MonotonicNs();
  } else {
    // Taken while follow_clock is still true, so the host time passed is folded into sim_ns and
    // the clock does not jump back.
    sim_ns = NowNs();
  }
  follow_clock = on;
}

void AdvancePerSysTickRead(std::uint64_t us) { advance_per_read_ns = us * 1000U; }

void SetCoreClockHz(std::uint32_t hz) { core_hz = hz; }
std::uint32_t CoreClockHz() { return core_hz; }

bool IrqMasked() { return primask; }
kvr_addr VectorTableOffset() { return scb_vtor; }

// Simulated time, the core clock rate and the clock mode are left alone, as are the regions and
// their hooks.
void ResetCore()
{
  EnsureCore();
  syst_csr = 0U;
  syst_rvr = 0U;
  syst_start_cycles = 0U;
  syst_seen_wraps = 0U;
  scb_vtor = 0U;
  primask = false;
}

// Used by the accessors below.
namespace detail {
void SetPrimask(bool on) { primask = on; }
}

}  // namespace host

// ---- the memory access helpers ----
namespace {

template <typename T>
T ReadAny(kvr_addr addr)
{
  host::EnsureCore();
  const host::Region *r = host::Find(addr);
  if (r == nullptr) {
    if (addr == 0U) host::Refuse("read through address 0", addr);
    // An unmapped address is taken as a host address, which is how static objects get through
    // after MemAddrOf has given them a 32-bit address.
    return *reinterpret_cast<const volatile T *>(static_cast<std::uintptr_t>(addr));
  }
  if (r->storage == nullptr) {
    if (r->mem_read && (addr % sizeof(T)) == 0U) return static_cast<T>(r->mem_read(addr, sizeof(T)));
    if (sizeof(T) != 4U || (addr & 3U) != 0U) host::Refuse("device registers take aligned 32-bit accesses", addr);
    return static_cast<T>(r->read(addr));
  }
  if (r->mem_read) {
    (void)host::Translate(addr, sizeof(T));  // refuses an access past the region's end
    return static_cast<T>(r->mem_read(addr, sizeof(T)));
  }
  T v{};
  const kvr_int8u *p = host::Translate(addr, sizeof(T));
  // Assembled byte by byte, lowest address first, so unaligned reads work and the result is
  // little-endian: bytes 78 56 34 12 read as 0x12345678.
  for (unsigned i = 0; i < sizeof(T); ++i) v = static_cast<T>(v | (static_cast<T>(p[i]) << (8U * i)));
  return v;
}

template <typename T>
void WriteAny(kvr_addr addr, T value)
{
  host::EnsureCore();
  const host::Region *r = host::Find(addr);
  if (r == nullptr) {
    if (addr == 0U) host::Refuse("write through address 0", addr);
    *reinterpret_cast<volatile T *>(static_cast<std::uintptr_t>(addr)) = value;
    return;
  }
  if (r->storage == nullptr) {
    if (r->mem_write && (addr % sizeof(T)) == 0U) {
      r->mem_write(addr, static_cast<kvr_int32u>(value), sizeof(T));
      return;
    }
    if (sizeof(T) != 4U || (addr & 3U) != 0U) host::Refuse("device registers take aligned 32-bit accesses", addr);
    r->write(addr, static_cast<kvr_int32u>(value));
    return;
  }
  // Translated before the hook is tried, so a write past the region's end is refused even when a
  // model takes the write.
  kvr_int8u *p = host::Translate(addr, sizeof(T));
  if (r->mem_write) {
    r->mem_write(addr, static_cast<kvr_int32u>(value), sizeof(T));
    return;
  }
  for (unsigned i = 0; i < sizeof(T); ++i) p[i] = static_cast<kvr_int8u>(value >> (8U * i));
}

}  // namespace

kvr_int8u MemRead8(kvr_addr addr) { return ReadAny<kvr_int8u>(addr); }
kvr_int16u MemRead16(kvr_addr addr) { return ReadAny<kvr_int16u>(addr); }
kvr_int32u MemRead32(kvr_addr addr) { return ReadAny<kvr_int32u>(addr); }
void MemWrite8(kvr_addr addr, kvr_int8u value) { WriteAny(addr, value); }
void MemWrite16(kvr_addr addr, kvr_int16u value) { WriteAny(addr, value); }
void MemWrite32(kvr_addr addr, kvr_int32u value) { WriteAny(addr, value); }

kvr_addr MemAddrOf(const volatile void *object)
{
  const auto v = reinterpret_cast<std::uintptr_t>(object);
  // Refuses instead of truncating, since a shortened pointer would silently name some other
  // address.
  if (v > 0xFFFFFFFFULL) host::Refuse("object lies above 4 GiB; it cannot have a chip address (stack or heap?)", v);
  return static_cast<kvr_addr>(v);
}

// ---- core operations ----
void CmIrqDisable(void) { host::detail::SetPrimask(true); }
void CmIrqEnable(void) { host::detail::SetPrimask(false); }
bool CmIrqMasked(void) { return host::IrqMasked(); }
void CmSystemReset(void) { throw host::SystemReset{}; }
// Leaves by exception, so code after the call does not run on the host.
void CmCallEntry(kvr_addr entry) { throw host::ProgramStarted{entry}; }
