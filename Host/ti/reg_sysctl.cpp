#include "reg_sysctl.h"

#include "ti_hw.h"

namespace host::ti {
namespace {
using namespace ::ti;

constexpr kvr_addr Off(kvr_addr reg) { return reg - SYSCTL_BASE; }

// Power-on values of the registers that are not plain stores (identification as an
// LM3S6965 rev C2, RCC and RCC2 on the internal oscillator with the PLL off).
constexpr kvr_int32u kDid0 = 0x10010002U, kDid1 = 0x1073402EU;
constexpr kvr_int32u kDc0 = 0x00FF007FU, kDc1 = 0x001133FFU, kDc2 = 0x030F5317U, kDc4 = 0x5000007FU;
constexpr kvr_int32u kRccReset = 0x078E3AD1U, kRcc2Reset = 0x07802810U;
constexpr kvr_int32u kUsecrlReset = 0x31U;
constexpr kvr_addr kBankBytes = SYSCTL_BANK_WORDS * 4U;
constexpr kvr_addr kFmpBytes = SYSCTL_FMP_WORDS * 4U;

bool In(kvr_addr off, kvr_addr first, kvr_addr bytes) { return off >= first && off < first + bytes; }
}  // namespace

void SysCtlModel::PowerOn()
{
  SystemReset();
  resc_ = SYSCTL_RESC_POR;
}

void SysCtlModel::SystemReset()
{
  rcc_ = kRccReset;
  rcc2_ = kRcc2Reset;
  ris_ = imc_ = 0U;
  usecrl_ = kUsecrlReset;
  ldopctl_ = 0U;
  for (int i = 0; i < 3; ++i) rcgc_[i] = srcr_[i] = 0U;
  resc_ |= SYSCTL_RESC_SW;
  if (on_clock) on_clock(ClockHz());
}

kvr_int32u SysCtlModel::ClockHz() const
{
  const bool rcc2 = (rcc2_ & RCC2_USERCC2) != 0U;
  const bool bypass = rcc2 ? (rcc2_ & RCC2_BYPASS2) != 0U : (rcc_ & RCC_BYPASS) != 0U;
  const kvr_int32u divisor = rcc2 ? ((rcc2_ & RCC2_SYSDIV2_M) >> RCC2_SYSDIV2_SHIFT) + 1U
                                  : ((rcc_ & RCC_SYSDIV_M) >> RCC_SYSDIV_SHIFT) + 1U;
  // The PLL always goes through the system divider.
  if (!bypass) return PLL_DIVIDER_INPUT_HZ / divisor;
  const kvr_int32u src = rcc2 ? (rcc2_ & RCC2_OSCSRC2_M) >> RCC2_OSCSRC2_SHIFT : (rcc_ & RCC_OSCSRC_M) >> RCC_OSCSRC_SHIFT;
  kvr_int32u osc = LOW_POWER_OSC_HZ;
  if (src == 0U) osc = XTAL_HZ[(rcc_ & RCC_XTAL_M) >> RCC_XTAL_SHIFT];
  if (src == 1U) osc = INTERNAL_OSC_HZ;
  if (src == 2U) osc = INTERNAL_OSC_HZ / 4U;
  return (rcc2 || (rcc_ & RCC_USESYSDIV) != 0U) ? osc / divisor : osc;
}

bool SysCtlModel::Gated(kvr_int32u peripheral) const
{
  const kvr_int32u reg = peripheral >> 28, bits = peripheral & 0x0FFFFFFFU;
  return reg < SYSCTL_BANK_WORDS && (rcgc_[reg] & bits) == bits;
}

bool SysCtlModel::ProgramAllowed(kvr_addr addr) const
{
  const kvr_int32u block = addr / SYSCTL_FMP_BLOCK;
  if (block >= 32U * SYSCTL_FMP_WORDS) return false;
  return ((fmppe[block / 32U] >> (block % 32U)) & 1U) != 0U;
}

void SysCtlModel::ClockWritten()
{
  // A powered PLL reports its lock (it locks well within the time software allows it).
  const bool rcc2 = (rcc2_ & RCC2_USERCC2) != 0U;
  const bool pwrdn = rcc2 ? (rcc2_ & RCC2_PWRDN2) != 0U : (rcc_ & RCC_PWRDN) != 0U;
  if (!pwrdn) ris_ |= SYSCTL_INT_PLL_LOCK;
  if (on_clock) on_clock(ClockHz());
}

kvr_int32u SysCtlModel::Read(kvr_addr off)
{
  if (In(off, Off(SYSCTL_RCGC0), kBankBytes)) return rcgc_[(off - Off(SYSCTL_RCGC0)) / 4U];
  if (In(off, Off(SYSCTL_SRCR0), kBankBytes)) return srcr_[(off - Off(SYSCTL_SRCR0)) / 4U];
  if (In(off, Off(SYSCTL_FMPRE0), kFmpBytes)) return fmpre[(off - Off(SYSCTL_FMPRE0)) / 4U];
  if (In(off, Off(SYSCTL_FMPPE0), kFmpBytes)) return fmppe[(off - Off(SYSCTL_FMPPE0)) / 4U];
  switch (off) {
    case Off(SYSCTL_DID0): return kDid0;
    case Off(SYSCTL_DID1): return kDid1;
    case Off(SYSCTL_DC0): return kDc0;
    case Off(SYSCTL_DC1): return kDc1;
    case Off(SYSCTL_DC2): return kDc2;
    case Off(SYSCTL_DC4): return kDc4;
    case Off(SYSCTL_LDOPCTL): return ldopctl_;
    case Off(SYSCTL_RIS): return ris_;
    case Off(SYSCTL_IMC): return imc_;
    case Off(SYSCTL_MISC): return ris_ & imc_;
    case Off(SYSCTL_RESC): return resc_;
    case Off(SYSCTL_RCC): return rcc_;
    case Off(SYSCTL_PLLCFG): return 0U;
    case Off(SYSCTL_RCC2): return rcc2_;
    case Off(SYSCTL_USECRL): return usecrl_;
    case Off(SYSCTL_USER0): return user0;
    case Off(SYSCTL_USER1): return user1;
    default: return 0U;
  }
}

void SysCtlModel::Write(kvr_addr off, kvr_int32u v)
{
  if (In(off, Off(SYSCTL_RCGC0), kBankBytes)) {
    rcgc_[(off - Off(SYSCTL_RCGC0)) / 4U] = v;
  } else if (In(off, Off(SYSCTL_SRCR0), kBankBytes)) {
    srcr_[(off - Off(SYSCTL_SRCR0)) / 4U] = v;
  } else if (In(off, Off(SYSCTL_FMPPE0), kFmpBytes)) {
    fmppe[(off - Off(SYSCTL_FMPPE0)) / 4U] &= v;  // protection can be added, not removed
  } else if (In(off, Off(SYSCTL_FMPRE0), kFmpBytes)) {
    fmpre[(off - Off(SYSCTL_FMPRE0)) / 4U] &= v;
  } else {
    switch (off) {
      case Off(SYSCTL_LDOPCTL): ldopctl_ = v; break;
      case Off(SYSCTL_IMC): imc_ = v; break;
      case Off(SYSCTL_MISC): ris_ &= ~v; break;  // write 1 to clear
      case Off(SYSCTL_RESC): resc_ = v; break;
      case Off(SYSCTL_RCC): rcc_ = v; ClockWritten(); break;
      case Off(SYSCTL_RCC2): rcc2_ = v; ClockWritten(); break;
      case Off(SYSCTL_USECRL): usecrl_ = v & 0xFFU; break;
      case Off(SYSCTL_USER0): user0 = v; break;
      case Off(SYSCTL_USER1): user1 = v; break;
      default: break;
    }
  }
}

}  // namespace host::ti
