// The Cortex-M system control space of the emulated CPU (0xE000E000, 4 KB): SysTick with
// its count flag and interrupt, the NVIC's enable, pending, active and priority registers,
// and the SCB (CPUID, ICSR, VTOR, AIRCR with system reset, SHPR). Time is the emulator's
// cycle count: one instruction is one cycle of the processor clock.
#pragma once

#include <cstdint>

#include "device.h"
#include "kvr_types.h"

namespace emu {

constexpr kvr_addr kScsBase = 0xE000E000U;
constexpr kvr_int32u kScsSize = 0x1000U;

// Exception numbers (interrupt n is 16 + n).
constexpr int kExcNmi = 2, kExcPendSv = 14, kExcSysTick = 15, kFirstIrq = 16;
constexpr int kMaxIrqs = 64;
constexpr int kThreadPriority = 256;

class CortexMSystem : public host::Device {
 public:
  explicit CortexMSystem(const std::uint64_t *cycles) : cycles_(cycles) {}
  kvr_int32u Read(kvr_addr offset) override;
  void Write(kvr_addr offset, kvr_int32u value) override;

  // Back to the reset state (a system reset).
  void Reset();
  // Cycle of the next SysTick wrap that raises its interrupt, or UINT64_MAX.
  std::uint64_t NextTickEvent() const;
  // Marks SysTick pending when it has wrapped with its interrupt enabled.
  void Update();
  // The pending exception with the highest priority that may preempt `current_priority`
  // (kThreadPriority in thread mode), or 0.
  int PendingException(int current_priority) const;
  int Priority(int exception) const;
  void Activate(int exception);    // entry: pending -> active
  void Deactivate(int exception);  // return
  void SetPending(int exception);

  kvr_addr vtor = 0U;
  bool reset_requested = false;  // AIRCR SYSRESETREQ written with its key

 private:
  std::uint64_t Now() const { return *cycles_; }
  std::uint64_t Wraps() const;

  const std::uint64_t *cycles_;
  kvr_int32u syst_csr_ = 0U, syst_rvr_ = 0U;
  std::uint64_t syst_start_ = 0U, syst_seen_wraps_ = 0U, syst_irq_wraps_ = 0U;
  kvr_int32u enabled_[kMaxIrqs / 32] = {}, pending_[kMaxIrqs / 32] = {}, active_[kMaxIrqs / 32] = {};
  kvr_int8u irq_priority_[kMaxIrqs] = {};
  kvr_int8u shpr_[12] = {};  // exceptions 4 to 15
  bool pendsv_ = false, systick_pending_ = false, systick_active_ = false, pendsv_active_ = false;
  kvr_int32u prigroup_ = 0U;
};

}  // namespace emu
