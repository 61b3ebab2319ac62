// Register models of the STM32 RCC and PWR; see reg_rcc.h.
#include "reg_rcc.h"

#include <cstdint>

#include "stm32_pwr_regs.h"

namespace host::stm32 {
namespace {
namespace s = ::stm32;

// The KVR_STM32_* family numbers (stm32_family.h), without requiring a family for the build.
enum : kvr_int32u { kF0 = 0, kG0 = 1, kF1 = 2, kF2 = 3, kF3 = 4, kF4 = 5, kL4 = 6, kF7 = 7 };
}  // namespace

// Picks a layout by family number. F2, F4 and F7 share one layout through the default case, and so
// would a number outside the enum. The returned reference goes straight into a model that keeps
// it.
const s::tRccLayout &RccLayoutOf(kvr_int32u family)
{
  switch (family) {
    case kF0: return s::RCC_F0;
    case kF1: return s::RCC_F1;
    case kF3: return s::RCC_F3;
    case kG0: return s::RCC_G0;
    case kL4: return s::RCC_L4;
    default: return s::RCC_F2F4F7;
  }
}

// The layout is held by reference, so it must outlive the model. It is bound before the body runs,
// which Reset() depends on.
RccModel::RccModel(const s::tRccLayout &l) : layout(l) { Reset(); }

// Puts registers and records back to the power-on state but leaves hse_present and on_reset alone,
// since they describe the board and its wiring. Settle() is not run, so the ready flags are those
// of cr_reset until the first write.
void RccModel::Reset()
{
  for (auto &r : regs_) r = 0U;
  regs_[0] = layout.cr_reset;
  regs_[layout.cfgr / 4U] = layout.cfgr_reset;
  // RCC_NONE marks a register the family does not have; the test keeps it from being used as an
  // index.
  if (layout.pllcfgr != s::RCC_NONE) regs_[layout.pllcfgr / 4U] = layout.pllcfgr_reset;
  if (layout.icscr != s::RCC_NONE) regs_[layout.icscr / 4U] = layout.hsitrim_default << layout.hsitrim_shift;
  // Reset flags of a power-on reset (PORRSTF, PINRSTF).
  regs_[layout.csr / 4U] = (layout.csr_rmvf << 3) | (layout.csr_rmvf << 2);
  faults.clear();
  resets.clear();
}

// The word index wraps at 64 words, so every offset stays inside the array: 0x104 reads the word
// at 0x04.
kvr_int32u RccModel::reg(kvr_addr offset) const { return regs_[(offset / 4U) % (sizeof regs_ / sizeof regs_[0])]; }

// Computes source / M * N / Q from PLLCFGR. It tests PLLRDY and not PLLON, because Settle() grants
// PLLRDY only with a running source.
kvr_int32u RccModel::Pll48Hz(kvr_int32u hse_hz) const
{
  if (layout.pll != s::RCC_PLL_PLLCFGR_MNP || (regs_[0] & s::RCC_CR_PLLRDY) == 0U) return 0U;
  const kvr_int32u cfg = regs_[layout.pllcfgr / 4U];
  const kvr_int32u m = cfg & s::RCC_PLLCFGR_PLLM_MASK;
  const kvr_int32u n = (cfg >> s::RCC_PLLCFGR_PLLN_SHIFT) & s::RCC_PLLCFGR_PLLN_MASK;
  const kvr_int32u q = (cfg >> s::RCC_PLLCFGR_PLLQ_SHIFT) & s::RCC_PLLCFGR_PLLQ_MASK;
  if (m == 0U || q < 2U) return 0U;  // values the manual forbids: no output
  // The product needs 64 bits: with a 25 MHz HSE, N = 336 gives 8.4e9, which no longer fits 32.
  // With M = 25 and Q = 7 the result is 48 MHz. Multiplying first also keeps the division by M
  // from losing a remainder early.
  const std::uint64_t in = (cfg & s::RCC_PLLCFGR_PLLSRC) != 0U ? hse_hz : layout.hsi_hz;
  return static_cast<kvr_int32u>(in * n / m / q);
}

// Finds the source selected for the PLL, whose place depends on the PLL kind, and returns that
// oscillator's ready flag. The oscillator flags in CR must be up to date before the call.
bool RccModel::PllSourceReady() const
{
  const kvr_int32u cr = regs_[0];
  bool hse = false;
  if (layout.pll == s::RCC_PLL_CFGR_MUL) {
    const kvr_int32u cfgr = regs_[layout.cfgr / 4U];
    // F0: bits 16:15 value 2 is HSE / PREDIV; F1, F3: bit 16.
    hse = (layout.cfgr2 != s::RCC_NONE && layout.ppre2_shift == s::RCC_NONE)
              ? ((cfgr >> s::RCC_CFGR_PLLSRC_SHIFT_F0) & 3U) == s::RCC_PLLSRC_F0_HSE_PREDIV
              : (cfgr & s::RCC_CFGR_PLLSRC_F1F3) != 0U;
  } else if (layout.pll == s::RCC_PLL_PLLCFGR_MNP) {
    hse = (regs_[layout.pllcfgr / 4U] & s::RCC_PLLCFGR_PLLSRC) != 0U;
  } else {
    const kvr_int32u src = regs_[layout.pllcfgr / 4U] & s::RCC_PLLCFGR_PLLSRC_MASK;
    if (src == 0U) return false;  // no source selected: the PLL never locks
    if (src == s::RCC_PLLCFGR_PLLSRC_MSI) return (cr & s::RCC_CR_MSIRDY) != 0U;
    hse = src == s::RCC_PLLCFGR_PLLSRC_HSE;
  }
  return hse ? (cr & s::RCC_CR_HSERDY) != 0U : (cr & layout.hsirdy) != 0U;
}

// Tells whether the clock chosen by an SW code runs. A code that matches nothing gives false, so
// Settle() leaves the switch status where it was.
bool RccModel::SourceReady(kvr_int32u sw) const
{
  const kvr_int32u cr = regs_[0];
  if (sw == layout.sw_pll) return (cr & s::RCC_CR_PLLRDY) != 0U;
  if (sw == layout.sw_hse) return (cr & s::RCC_CR_HSERDY) != 0U;
  if (sw == layout.sw_hsi) return (cr & layout.hsirdy) != 0U;
  // Code 0 means MSI only where HSI has a nonzero code; on the other layouts the sw_hsi test above
  // has already taken it.
  return layout.sw_hsi != 0U && sw == 0U && (cr & s::RCC_CR_MSIRDY) != 0U;  // L4 MSI
}

// The bits of a register that hold PLL configuration (frozen while the PLL runs).
kvr_int32u RccModel::PllConfigBits(kvr_addr offset) const
{
  if (layout.pll == s::RCC_PLL_CFGR_MUL) {
    if (offset == layout.cfgr) return (0x3U << 15) | s::RCC_CFGR_PLLXTPRE | (0xFU << s::RCC_CFGR_PLLMUL_SHIFT);
    if (offset == layout.cfgr2) return s::RCC_CFGR2_PREDIV_MASK;
    return 0U;
  }
  // PLLCFGR: everything but the G0/L4 output enables.
  if (offset != layout.pllcfgr) return 0U;
  if (layout.pll == s::RCC_PLL_PLLCFGR_MNP) return 0xFFFFFFFFU;
  // G0 is recognised by its SWS position: its SW field is three bits wide, so SWS starts at bit 3,
  // while on L4 it starts at bit 2.
  const bool g0 = layout.sws_shift == 3U;
  // The complement leaves the output enables out of the frozen set, so firmware can gate PLL
  // outputs while the PLL runs.
  return ~(g0 ? (s::RCC_PLLCFGR_PLLREN_G0 | (1U << 24) | (1U << 16)) : (s::RCC_PLLCFGR_PLLREN_L4 | (1U << 20) | (1U << 16)));
}

// Derives the status bits from the control bits after a register write. The order matters:
// oscillators first, then the PLL that needs one of them, then the clock switch that may need the
// PLL. A single write that sets HSEON and PLLON can therefore bring up both ready flags.
void RccModel::Settle()
{
  kvr_int32u &cr = regs_[0];
  // Sets the ready flag when the enable bit is set and the clock can run, and clears it otherwise,
  // so switching an oscillator off drops its flag in the same call.
  const auto follow = [&cr](kvr_int32u on, kvr_int32u rdy, bool can) { cr = ((cr & on) != 0U && can) ? (cr | rdy) : (cr & ~rdy); };
  follow(layout.hsion, layout.hsirdy, true);
  follow(s::RCC_CR_HSEON, s::RCC_CR_HSERDY, hse_present);
  if (layout.sw_hsi != 0U) follow(s::RCC_CR_MSION, s::RCC_CR_MSIRDY, true);
  follow(s::RCC_CR_PLLON, s::RCC_CR_PLLRDY, PllSourceReady());
  kvr_int32u &cfgr = regs_[layout.cfgr / 4U];
  const kvr_int32u sw = cfgr & layout.sw_mask;
  // SW is copied to SWS only for a ready source. With SWS at bit 2, SW = 2 becomes 0x8; if that
  // source is not ready, SWS keeps naming the clock in use.
  if (SourceReady(sw)) cfgr = (cfgr & ~(layout.sw_mask << layout.sws_shift)) | (sw << layout.sws_shift);
}

kvr_int32u RccModel::Read(kvr_addr offset) { return reg(offset); }

void RccModel::Write(kvr_addr offset, kvr_int32u value)
{
  if (offset >= sizeof regs_) return;
  kvr_int32u &r = regs_[offset / 4U];
  const kvr_int32u old = r;
  // The clock in use before this write, which the CR checks below must go by, not by the one SW
  // asks for.
  const kvr_int32u sws = (regs_[layout.cfgr / 4U] >> layout.sws_shift) & layout.sw_mask;
  if (offset == 0U) {
    const kvr_int32u ready = layout.hsirdy | s::RCC_CR_HSERDY | s::RCC_CR_PLLRDY | (layout.sw_hsi != 0U ? s::RCC_CR_MSIRDY : 0U);
    // Ready flags are read-only to the host: the old ones are put back and Settle() works them out
    // again.
    value = (value & ~ready) | (old & ready);
    // Only the old HSEON counts, so setting HSEBYP and HSEON together from the off state is
    // accepted.
    if (((value ^ old) & s::RCC_CR_HSEBYP) != 0U && (old & s::RCC_CR_HSEON) != 0U) {
      faults.push_back("HSEBYP changed while HSE is on");
      value = (value & ~s::RCC_CR_HSEBYP) | (old & s::RCC_CR_HSEBYP);
    }
    // The oscillator that drives the system clock (directly or through the PLL) stays on.
    if (sws == layout.sw_pll && (value & s::RCC_CR_PLLON) == 0U) {
      faults.push_back("PLL switched off while it is the system clock");
      value |= s::RCC_CR_PLLON;
    }
    // Unlike the PLL case, HSI is kept on without recording a fault.
    if (sws == layout.sw_hsi && (value & layout.hsion) == 0U) value |= layout.hsion;
    r = value;
  } else if (offset == layout.cfgr) {
    const kvr_int32u frozen = ((old & s::RCC_CR_PLLON) == 0U && (regs_[0] & s::RCC_CR_PLLON) == 0U) ? 0U : PllConfigBits(offset);
    if (((value ^ old) & frozen) != 0U) faults.push_back("PLL configuration written while the PLL is on");
    // SWS is status, so a write keeps its old value and only Settle() moves it.
    const kvr_int32u status = layout.sw_mask << layout.sws_shift;
    r = (value & ~(frozen | status)) | (old & (frozen | status));
  } else if (PllConfigBits(offset) != 0U) {
    const kvr_int32u frozen = ((regs_[0] & s::RCC_CR_PLLON) != 0U) ? PllConfigBits(offset) : 0U;
    // A fault needs a frozen bit to change; writing the same configuration again is silent. Bits
    // outside the frozen set still get through.
    if (((value ^ old) & frozen) != 0U) faults.push_back("PLL configuration written while the PLL is on");
    r = (value & ~frozen) | (old & frozen);
  } else if (offset == layout.csr) {
    // The top byte holds the reset flags. A write with RMVF set clears them and RMVF itself is not
    // stored; any other write keeps them.
    r = ((value & layout.csr_rmvf) != 0U) ? (value & 0x00FFFFFFU & ~layout.csr_rmvf) : ((value & 0x00FFFFFFU) | (old & 0xFF000000U));
  } else {
    for (kvr_addr rst : layout.rstr) {
      // Only bits going from 0 to 1 start a pulse: 0x3 written over 0x1 reports 0x2. A bit held at
      // 1 does not report again until it has been cleared.
      if (rst == offset && (value & ~old) != 0U) {
        resets.push_back({offset, value & ~old});
        // Runs before the new value is stored, so a callback that reads this register through
        // reg() still sees the old one.
        if (on_reset) on_reset(offset, value & ~old);
      }
    }
    r = value;
  }
  Settle();
}

// Families other than F4, F7 and L4 start with cr at 0.
PwrModel::PwrModel(kvr_int32u chip_family) : family(chip_family)
{
  if (family == kF4) cr = s::pwr_f4::CR_RESET;
  if (family == kF7) cr = s::pwr_f7::CR1_RESET;
  if (family == kL4) cr = s::pwr_l4::CR1_RESET;
}

kvr_int32u PwrModel::Read(kvr_addr offset)
{
  if (offset == 0U) return cr;
  if (family == kF4 && offset == s::pwr_f4::CSR) return s::pwr_f4::CSR_VOSRDY;
  if (family == kF7 && offset == s::pwr_f7::CSR1) {
    // A voltage scale change counts as finished at once, so a wait on VOSRDY ends at its first
    // read.
    kvr_int32u v = s::pwr_f7::CSR1_VOSRDY;
    if ((cr & s::pwr_f7::CR1_ODEN) != 0U) v |= s::pwr_f7::CSR1_ODRDY;
    // The switch to over-drive is ready only while over-drive itself is enabled, which enforces
    // the order ODEN, then ODSWEN.
    if ((cr & s::pwr_f7::CR1_ODSWEN) != 0U && (cr & s::pwr_f7::CR1_ODEN) != 0U) v |= s::pwr_f7::CSR1_ODSWRDY;
    return v;
  }
  if (family == kL4 && offset == s::pwr_l4::SR2) {
    // Reading SR2 has a side effect: each read uses up one step of the running change. After a
    // change of VOS two reads show VOSF and the third reads 0, so a polling loop really has to
    // loop.
    if (vosf_reads > 0) {
      --vosf_reads;
      return s::pwr_l4::SR2_VOSF;
    }
    return 0U;
  }
  return 0U;
}

void PwrModel::Write(kvr_addr offset, kvr_int32u value)
{
  if (offset != 0U) return;
  // Must come before cr is overwritten, as it compares old and new. Writing the same range again
  // starts no change.
  if (family == kL4 && ((value ^ cr) & s::pwr_l4::CR1_VOS) != 0U) vosf_reads = 2;
  cr = value;
}

}  // namespace host::stm32
