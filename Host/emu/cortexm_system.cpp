/*
 * Models the timer, interrupt and system control registers of a Cortex-M core as state computed
 * from a shared cycle counter. Nothing counts down: SysTick values are derived from the cycle at
 * which the timer was started, and Update turns elapsed wraps into a pending interrupt. Register
 * writes and SetPending mark exceptions pending, PendingException picks the one to take, and
 * Activate and Deactivate move it through its active phase. The caller has to run Update before
 * PendingException, and Activate and Deactivate in matching pairs.
 */
#include "cortexm_system.h"

#include <limits>

#include "cortexm.h"

namespace emu {
namespace {
// Turns an absolute register address into an offset in this block; being constexpr, it can serve
// as a case label in Read and Write.
constexpr kvr_addr Off(kvr_addr reg) { return reg - kScsBase; }
constexpr kvr_addr kIser = 0x100U, kIcer = 0x180U, kIspr = 0x200U, kIcpr = 0x280U, kIabr = 0x300U, kIpr = 0x400U;
constexpr kvr_addr kCpuid = 0xD00U, kIcsr = 0xD04U, kShpr1 = 0xD18U, kCcr = 0xD14U, kStir = 0xF00U;
constexpr kvr_addr kSystCalib = 0x01CU;
constexpr kvr_int32u kCpuidM3 = 0x412FC231U;  // Cortex-M3 r2p1
constexpr kvr_int32u kIcsrPendStSet = 1U << 26, kIcsrPendStClr = 1U << 25;
constexpr kvr_int32u kIcsrPendSvSet = 1U << 28, kIcsrPendSvClr = 1U << 27;
constexpr kvr_int32u kAircrReadKey = 0xFA05U << 16;
constexpr kvr_int32u kCcrStkAlign = 1U << 9;
constexpr kvr_int32u kCalibNoRef = 1U << 31;
// Bytes covered by one bit-per-interrupt register bank: 64 interrupts / 32 * 4 = 8, which is two
// words.
constexpr kvr_addr kWords = kMaxIrqs / 32 * 4;
bool In(kvr_addr off, kvr_addr first, kvr_addr bytes) { return off >= first && off < first + bytes; }
kvr_int32u Bytes4(const kvr_int8u *p)
{
  // The top byte is cast before the shift because a promoted int shifted by 24 could run into the
  // sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<kvr_int32u>(p[3]) << 24);
}
void Store4(kvr_int8u *p, kvr_int32u v)
{
  for (int i = 0; i < 4; ++i) p[i] = static_cast<kvr_int8u>(v >> (8 * i));
}
}  // namespace

// Puts all state back to its initial values except the cycle pointer, so time runs on across a
// reset. This also clears reset_requested, without which the next device write would ask for
// another reset, and sets vtor to 0, so the caller must set the vector base afterwards.
void CortexMSystem::Reset()
{
  const std::uint64_t *c = cycles_;
  *this = CortexMSystem(c);
}

// Counts full periods since the timer started. A period is the reload value plus one, which also
// keeps the divisor above zero: with a reload of 999, 2500 cycles after the start give 2 wraps.
// While stopped it returns the count already seen, so no new COUNTFLAG appears.
std::uint64_t CortexMSystem::Wraps() const
{
  if ((syst_csr_ & cm::SYST_CSR_ENABLE) == 0U) return syst_seen_wraps_;
  return (Now() - syst_start_) / (std::uint64_t{syst_rvr_} + 1U);
}

std::uint64_t CortexMSystem::NextTickEvent() const
{
  const kvr_int32u on = cm::SYST_CSR_ENABLE | cm::SYST_CSR_TICKINT;
  if ((syst_csr_ & on) != on) return std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t period = std::uint64_t{syst_rvr_} + 1U;
  // The next wrap after those already turned into interrupts: start 0, period 1000 and two wraps
  // handled give cycle 3000.
  return syst_start_ + (syst_irq_wraps_ + 1U) * period;
}

void CortexMSystem::Update()
{
  const kvr_int32u on = cm::SYST_CSR_ENABLE | cm::SYST_CSR_TICKINT;
  if ((syst_csr_ & on) != on) return;
  const std::uint64_t wraps = Wraps();
  // Several wraps since the last call collapse into one pending interrupt, since pending is a
  // single flag. The count is separate from syst_seen_wraps_, so reading COUNTFLAG cannot swallow
  // an interrupt.
  if (wraps > syst_irq_wraps_) {
    syst_irq_wraps_ = wraps;
    systick_pending_ = true;
  }
}

// Lower numbers are more urgent. The negative results rank above the configurable priorities 0 to
// 255; shpr_ starts at exception 4, so SysTick (15) reads shpr_[11].
int CortexMSystem::Priority(int exc) const
{
  if (exc == kExcNmi) return -2;
  if (exc >= kFirstIrq) return irq_priority_[exc - kFirstIrq];
  if (exc >= 4) return shpr_[exc - 4];
  return -1;
}

int CortexMSystem::PendingException(int current_priority) const
{
  int best = 0, best_prio = current_priority;
  auto consider = [&](int exc) {
    const int p = Priority(exc);
    // The comparison is strict: an exception of equal priority does not preempt the running one,
    // and in a tie the candidate considered first stays, which among interrupts is the lowest
    // number.
    if (p < best_prio) {
      best = exc;
      best_prio = p;
    }
  };
  if (systick_pending_ && !systick_active_) consider(kExcSysTick);
  if (pendsv_ && !pendsv_active_) consider(kExcPendSv);
  for (int n = 0; n < kMaxIrqs; ++n) {
    const kvr_int32u bit = 1U << (n % 32);
    // An interrupt needs to be enabled and pending, and one that is already active waits until its
    // handler has returned.
    if ((enabled_[n / 32] & pending_[n / 32] & bit) != 0U && (active_[n / 32] & bit) == 0U) consider(kFirstIrq + n);
  }
  return best;
}

void CortexMSystem::SetPending(int exc)
{
  if (exc == kExcSysTick) systick_pending_ = true;
  if (exc == kExcPendSv) pendsv_ = true;
  // The range check matters for STIR, whose 9-bit field can name interrupts up to 511 while the
  // arrays hold 64.
  if (exc >= kFirstIrq && exc < kFirstIrq + kMaxIrqs) pending_[(exc - kFirstIrq) / 32] |= 1U << ((exc - kFirstIrq) % 32);
}

void CortexMSystem::Activate(int exc)
{
  if (exc == kExcSysTick) {
    systick_pending_ = false;
    systick_active_ = true;
  } else if (exc == kExcPendSv) {
    pendsv_ = false;
    pendsv_active_ = true;
  } else if (exc >= kFirstIrq) {
    const int n = exc - kFirstIrq;
    // Clearing pending on entry lets the same interrupt be raised again while its handler runs; it
    // is then taken after Deactivate.
    pending_[n / 32] &= ~(1U << (n % 32));
    active_[n / 32] |= 1U << (n % 32);
  }
}

void CortexMSystem::Deactivate(int exc)
{
  if (exc == kExcSysTick) systick_active_ = false;
  if (exc == kExcPendSv) pendsv_active_ = false;
  if (exc >= kFirstIrq) active_[(exc - kFirstIrq) / 32] &= ~(1U << ((exc - kFirstIrq) % 32));
}

kvr_int32u CortexMSystem::Read(kvr_addr off)
{
  if (In(off, kIser, kWords)) return enabled_[(off - kIser) / 4];
  if (In(off, kIcer, kWords)) return enabled_[(off - kIcer) / 4];
  if (In(off, kIspr, kWords)) return pending_[(off - kIspr) / 4];
  if (In(off, kIcpr, kWords)) return pending_[(off - kIcpr) / 4];
  if (In(off, kIabr, kWords)) return active_[(off - kIabr) / 4];
  // Emulator rounds offsets down to a word, so four bytes that begin inside the array also end
  // inside it.
  if (In(off, kIpr, kMaxIrqs)) return Bytes4(&irq_priority_[off - kIpr]);
  if (In(off, kShpr1, 12)) return Bytes4(&shpr_[off - kShpr1]);
  switch (off) {
    case Off(cm::SYST_CSR): {
      const std::uint64_t wraps = Wraps();
      kvr_int32u v = syst_csr_ | cm::SYST_CSR_CLKSOURCE;
      // COUNTFLAG means a wrap since the last read of this register, so the read itself consumes
      // it by storing the new count.
      if (wraps > syst_seen_wraps_) v |= cm::SYST_CSR_COUNTFLAG;
      syst_seen_wraps_ = wraps;
      return v;
    }
    case Off(cm::SYST_RVR): return syst_rvr_;
    case Off(cm::SYST_CVR): {
      if ((syst_csr_ & cm::SYST_CSR_ENABLE) == 0U) return 0U;
      const std::uint64_t period = std::uint64_t{syst_rvr_} + 1U;
      // Turns elapsed time into a down-counter: with a reload of 999 and 2500 cycles elapsed, 999
      // - 500 gives 499.
      return static_cast<kvr_int32u>((period - 1U) - (Now() - syst_start_) % period);
    }
    case kSystCalib: return kCalibNoRef;
    case kCpuid: return kCpuidM3;
    case kIcsr: return (systick_pending_ ? kIcsrPendStSet : 0U) | (pendsv_ ? kIcsrPendSvSet : 0U);
    case Off(cm::SCB_VTOR): return vtor;
    case Off(cm::SCB_AIRCR): return kAircrReadKey | (prigroup_ << 8);
    case kCcr: return kCcrStkAlign;
    default: return 0U;
  }
}

void CortexMSystem::Write(kvr_addr off, kvr_int32u v)
{
  if (In(off, kIser, kWords)) {
    // Set-enable writes only add bits and clear-enable writes only remove them, so zeros in the
    // value leave other interrupts as they were. The pending pair works the same way.
    enabled_[(off - kIser) / 4] |= v;
  } else if (In(off, kIcer, kWords)) {
    enabled_[(off - kIcer) / 4] &= ~v;
  } else if (In(off, kIspr, kWords)) {
    pending_[(off - kIspr) / 4] |= v;
  } else if (In(off, kIcpr, kWords)) {
    pending_[(off - kIcpr) / 4] &= ~v;
  } else if (In(off, kIpr, kMaxIrqs)) {
    Store4(&irq_priority_[off - kIpr], v);
  } else if (In(off, kShpr1, 12)) {
    Store4(&shpr_[off - kShpr1], v);
  } else {
    switch (off) {
      case Off(cm::SYST_CSR):
        // Only the change from off to on restarts the period. Rewriting the register while the
        // timer runs, for instance to switch its interrupt on, keeps the current phase.
        if ((v & cm::SYST_CSR_ENABLE) != 0U && (syst_csr_ & cm::SYST_CSR_ENABLE) == 0U) {
          syst_start_ = Now();
          syst_seen_wraps_ = syst_irq_wraps_ = 0U;
        }
        syst_csr_ = v & (cm::SYST_CSR_ENABLE | cm::SYST_CSR_TICKINT);
        break;
      case Off(cm::SYST_RVR): syst_rvr_ = v & cm::SYST_RVR_MAX; break;
      case Off(cm::SYST_CVR):  // any write clears the counter and COUNTFLAG
        syst_start_ = Now();
        syst_seen_wraps_ = syst_irq_wraps_ = 0U;
        break;
      case kIcsr:
        if ((v & kIcsrPendStSet) != 0U) systick_pending_ = true;
        if ((v & kIcsrPendStClr) != 0U) systick_pending_ = false;
        if ((v & kIcsrPendSvSet) != 0U) pendsv_ = true;
        if ((v & kIcsrPendSvClr) != 0U) pendsv_ = false;
        break;
      // Drops the low seven bits, since the table base is aligned to 128 bytes: 0x08002040 becomes
      // 0x08002000.
      case Off(cm::SCB_VTOR): vtor = v & 0xFFFFFF80U; break;
      case Off(cm::SCB_AIRCR):
        // A write without the key in its upper half is ignored entirely, so a stray store can
        // neither reset the system nor change the grouping.
        if ((v >> 16) == (cm::SCB_AIRCR_VECTKEY >> 16)) {
          prigroup_ = (v >> 8) & 7U;
          if ((v & cm::SCB_AIRCR_SYSRESETREQ) != 0U) reset_requested = true;
        }
        break;
      case kStir: SetPending(kFirstIrq + static_cast<int>(v & 0x1FFU)); break;
      default: break;
    }
  }
}

}  // namespace emu
