/* The LL clock set-up calls on the RCC, PWR and flash ACR registers of the family the build
 * is for, and the clock frequencies computed back from those registers. The family's
 * differences come from its tRccLayout (stm32_rcc_regs.h). */
#include "stm32_family.h"
#include "stm32_ll_rcc.h"
#include "stm32_rcc_regs.h"
#include "stm32_pwr_regs.h"
#include "stm32_flash_regs.h"
#include "kvr_mem.h"

// Drives the clock tree by read-modify-write of the RCC registers, with field positions and codes
// taken from the family's layout record, and works the frequencies back out of the same registers.
// Set-up calls do one step and return: the caller starts a clock, polls its ready flag, programs
// the PLL, sets the flash latency and then switches. LL_RCC_DeInit is the exception and waits by
// itself. Frequency queries go from the switch status to the source, the PLL and the prescalers.
// SystemCoreClock is the only variable kept here; it is stored by LL_SetSystemCoreClock, not
// recomputed after a clock change.
uint32_t SystemCoreClock = 0U;

namespace {

// Family tests as constants, so branches for other families drop out of the build. They are still
// compiled, also under if constexpr, because these functions are not templates: the register
// constants they name must exist for every family.
constexpr bool kF0 = KVR_STM32_FAMILY == KVR_STM32_F0;
constexpr bool kF1 = KVR_STM32_FAMILY == KVR_STM32_F1;
constexpr bool kF3 = KVR_STM32_FAMILY == KVR_STM32_F3;
constexpr bool kF4 = KVR_STM32_FAMILY == KVR_STM32_F4;
constexpr bool kF7 = KVR_STM32_FAMILY == KVR_STM32_F7;
constexpr bool kG0 = KVR_STM32_FAMILY == KVR_STM32_G0;
constexpr bool kL4 = KVR_STM32_FAMILY == KVR_STM32_L4;

// A compile-time reference: it lets R.pll select code in if constexpr and in the constants below.
constexpr const stm32::tRccLayout &R = kStm32Rcc;
/* The flash ACR: at 0x40023C00 on F2/F4/F7, 0x40022000 elsewhere; LATENCY from bit 0. */
constexpr kvr_addr kFlashAcr = (R.pll == stm32::RCC_PLL_PLLCFGR_MNP) ? stm32::flash_f2f4f7::FLASH_R_BASE
                                                                     : stm32::flash_f0f1f3::FLASH_R_BASE;
// Width of the LATENCY field: one bit on F0, four on the families with the M/N/P PLL, three on the
// rest.
constexpr kvr_int32u kLatencyMask = kF0 ? 0x1U : ((R.pll == stm32::RCC_PLL_PLLCFGR_MNP) ? 0xFU : 0x7U);

// Offsets are relative to the RCC base; the offset 0x00 used throughout is the control register CR
// with the on and ready bits.
kvr_int32u Rd(kvr_addr off) { return MemRead32(R.base + off); }
void Wr(kvr_addr off, kvr_int32u v) { MemWrite32(R.base + off, v); }
// Clears first, then sets, so a bit in both masks ends up set. The read and the write are separate
// accesses: the same register must not be changed from an interrupt in between.
void Modify(kvr_addr off, kvr_int32u clear, kvr_int32u set) { Wr(off, (Rd(off) & ~clear) | set); }

/* Divisors of the AHB (HPRE) and APB (PPRE) prescaler codes. */
kvr_int32u AhbDivisor(kvr_int32u code)
{
  // The codes skip 32: code 11 is 16 and code 12 is 64, so a shift could not replace the table.
  // Codes below 8 mean undivided.
  constexpr kvr_int16u kDiv[8] = {2U, 4U, 8U, 16U, 64U, 128U, 256U, 512U};
  return (code < 8U) ? 1U : kDiv[code - 8U];
}
// Codes 4 to 7 give 2, 4, 8 and 16; for example code 5 gives 1 << 2 = 4.
kvr_int32u ApbDivisor(kvr_int32u code) { return (code < 4U) ? 1U : (1U << (code - 3U)); }

kvr_int32u MsiHz(void)
{
  const kvr_int32u cr = Rd(0x00U);
  // The range field in CR counts only once MSIRGSEL is set; until then range 6 is taken, the 4 MHz
  // the L4 starts with.
  const kvr_int32u range = ((cr & stm32::RCC_CR_MSIRGSEL) != 0U) ? ((cr >> stm32::RCC_CR_MSIRANGE_SHIFT) & 0xFU) : 6U;
  // The four-bit field can hold 12 to 15, which have no table entry; they give 0 and not a read
  // past the table.
  return (range < 12U) ? stm32::RCC_MSI_RANGE_HZ[range] : 0U;
}

/* G0: HSISYS is HSI16 divided by HSIDIV (CR bits 13:11). */
kvr_int32u HsiSysHz(void)
{
  if (!kG0) return R.hsi_hz;
  // The code is a power of two: code 2 makes 16 MHz >> 2 = 4 MHz.
  return R.hsi_hz >> ((Rd(0x00U) >> 11) & 0x7U);
}

// Computes the PLL output from the register fields in one of three ways, by the kind of PLL. It
// does not look at whether the PLL is on or locked.
kvr_int32u PllHz(void)
{
  const kvr_int32u cfgr = Rd(R.cfgr);
  if constexpr (R.pll == stm32::RCC_PLL_CFGR_MUL) {
    // The field holds the multiplier less 2, and its top two codes both mean 16. Code 7 is 9, so 8
    // MHz in gives 72 MHz; code 15 would come out as 17 and is cut to 16.
    kvr_int32u mul = ((cfgr >> stm32::RCC_CFGR_PLLMUL_SHIFT) & 0xFU) + 2U;
    if (mul > 16U) mul = 16U;
    const kvr_int32u prediv = (R.cfgr2 != stm32::RCC_NONE) ? (Rd(R.cfgr2) & stm32::RCC_CFGR2_PREDIV_MASK) + 1U : 1U;
    // HSI / 2 is the input unless the source bits below select something else.
    kvr_int32u in = R.hsi_hz / 2U;
    if (kF0) {
      const kvr_int32u src = (cfgr >> stm32::RCC_CFGR_PLLSRC_SHIFT_F0) & 0x3U;
      if (src == stm32::RCC_PLLSRC_F0_HSE_PREDIV) in = Stm32HseValueHz() / prediv;
      if (src == stm32::RCC_PLLSRC_F0_HSI_PREDIV) in = R.hsi_hz / prediv;
      if (src == stm32::RCC_PLLSRC_F0_HSI48_PREDIV) in = 48000000U / prediv;
    } else if ((cfgr & stm32::RCC_CFGR_PLLSRC_F1F3) != 0U) {
      in = kF1 ? Stm32HseValueHz() / (((cfgr & stm32::RCC_CFGR_PLLXTPRE) != 0U) ? 2U : 1U) : Stm32HseValueHz() / prediv;
    }
    return in * mul;
  } else if constexpr (R.pll == stm32::RCC_PLL_PLLCFGR_MNP) {
    const kvr_int32u pll = Rd(R.pllcfgr);
    const kvr_int32u m = pll & stm32::RCC_PLLCFGR_PLLM_MASK;
    const kvr_int32u n = (pll >> stm32::RCC_PLLCFGR_PLLN_SHIFT) & stm32::RCC_PLLCFGR_PLLN_MASK;
    // Codes 0 to 3 stand for 2, 4, 6 and 8. With HSE 8 MHz, M 8, N 336 and code 0 the result is 8
    // / 8 * 336 / 2 = 168 MHz.
    const kvr_int32u p = (((pll >> stm32::RCC_PLLCFGR_PLLP_SHIFT) & 0x3U) + 1U) * 2U;
    const kvr_int32u in = ((pll & stm32::RCC_PLLCFGR_PLLSRC) != 0U) ? Stm32HseValueHz() : R.hsi_hz;
    /* The VCO input (source / M) first, as the hardware divides: 32-bit arithmetic, no
     * 64-bit division routine on the Cortex-M0 families. */
    return (m == 0U) ? 0U : in / m * n / p;
  } else {
    const kvr_int32u pll = Rd(R.pllcfgr);
    const kvr_int32u src = pll & stm32::RCC_PLLCFGR_PLLSRC_MASK;
    // Stored as M - 1, so the divisor is at least 1 and needs no zero check, unlike M in the
    // branch above.
    const kvr_int32u m = ((pll >> stm32::RCC_PLLCFGR_PLLM_SHIFT_MNR) & 0x7U) + 1U;
    const kvr_int32u n = (pll >> stm32::RCC_PLLCFGR_PLLN_SHIFT_MNR) & stm32::RCC_PLLCFGR_PLLN_MASK_MNR;
    // G0 stores R - 1, L4 stores R / 2 - 1: code 1 therefore means 2 on G0 but 4 on L4.
    const kvr_int32u r = kG0 ? ((pll >> stm32::RCC_PLLCFGR_PLLR_SHIFT_G0) & 0x7U) + 1U
                             : (((pll >> stm32::RCC_PLLCFGR_PLLR_SHIFT_L4) & 0x3U) + 1U) * 2U;
    // Stays 0 when no source is selected, and the function then returns 0 Hz.
    kvr_int32u in = 0U;
    if (src == stm32::RCC_PLLCFGR_PLLSRC_HSI) in = R.hsi_hz;
    if (src == stm32::RCC_PLLCFGR_PLLSRC_HSE) in = Stm32HseValueHz();
    if (kL4 && src == stm32::RCC_PLLCFGR_PLLSRC_MSI) in = MsiHz();
    return in / m * n / r;
  }
}

kvr_int32u SysclkHz(void)
{
  // Reads the status field SWS, the clock in use, and not SW, the clock asked for; the two differ
  // while a switch is under way.
  const kvr_int32u sws = (Rd(R.cfgr) >> R.sws_shift) & R.sw_mask;
  if (sws == R.sw_pll) return PllHz();
  if (sws == R.sw_hse) return Stm32HseValueHz();
  if (sws == R.sw_hsi) return HsiSysHz();
  // On L4 the code left over is MSI. Elsewhere a source not handled above is reported as 0 Hz.
  return kL4 ? MsiHz() : 0U;
}

// One routine for clock enable and reset, since both registers have the same bit layout. For the
// reset register, on holds the peripherals in reset until a second call with on false.
void SetBus(stm32::tRccBus bus, bool reset, uint32_t periphs, bool on)
{
  const kvr_addr off = reset ? R.rstr[bus] : R.enr[bus];
  Modify(off, periphs, on ? periphs : 0U);
  if (!reset && on) (void)Rd(off); /* the clock takes effect before the peripheral is used */
}

} /* namespace */

// Weak, so a board with another crystal or clock input defines its own. The HSE-based results
// scale with it: if a 12 MHz board kept this default, a real 72 MHz would be reported as 48 MHz.
__attribute__((weak)) uint32_t Stm32HseValueHz(void) { return 8000000U; }

// Derives the bus clocks in a chain, AHB from SYSCLK and both APBs from AHB. With SYSCLK 168 MHz,
// HPRE 0, PPRE1 5 and PPRE2 4 this gives 168, 42 and 84 MHz. PCLK2 is 0 on families with a single
// APB prescaler.
void LL_RCC_GetSystemClocksFreq(LL_RCC_ClocksTypeDef *clocks)
{
  const kvr_int32u cfgr = Rd(R.cfgr);
  clocks->SYSCLK_Frequency = SysclkHz();
  clocks->HCLK_Frequency = clocks->SYSCLK_Frequency / AhbDivisor((cfgr >> R.hpre_shift) & 0xFU);
  clocks->PCLK1_Frequency = clocks->HCLK_Frequency / ApbDivisor((cfgr >> R.ppre1_shift) & 0x7U);
  clocks->PCLK2_Frequency =
      (R.ppre2_shift == stm32::RCC_NONE) ? 0U : clocks->HCLK_Frequency / ApbDivisor((cfgr >> R.ppre2_shift) & 0x7U);
}

// Leaves the other ACR bits, such as prefetch, alone. Raise the latency before the clock goes up
// and lower it only after the clock has come down, or the flash is read too fast.
// LL_FLASH_GetLatency lets the caller confirm the new value.
void LL_FLASH_SetLatency(uint32_t latency)
{
  MemWrite32(kFlashAcr, (MemRead32(kFlashAcr) & ~kLatencyMask) | (latency & kLatencyMask));
}
uint32_t LL_FLASH_GetLatency(void) { return MemRead32(kFlashAcr) & kLatencyMask; }

void LL_SetSystemCoreClock(uint32_t hclk_frequency) { SystemCoreClock = hclk_frequency; }

// Only requests the scale, and does nothing on families other than F4, F7 and L4.
void LL_PWR_SetRegulVoltageScaling(uint32_t scale)
{
  if constexpr (kF4) {
    const kvr_int32u cr = MemRead32(stm32::PWR_BASE + stm32::pwr_f4::CR) & ~stm32::pwr_f4::CR_VOS;
    MemWrite32(stm32::PWR_BASE + stm32::pwr_f4::CR, cr | ((scale == LL_PWR_REGU_VOLTAGE_SCALE1) ? stm32::pwr_f4::CR_VOS : 0U));
  } else if constexpr (kF7) {
    /* VOS: 3 scale 1, 2 scale 2, 1 scale 3. */
    const kvr_int32u cr = MemRead32(stm32::PWR_BASE + stm32::pwr_f7::CR1) & ~stm32::pwr_f7::CR1_VOS;
    // 4 - scale turns the scale's number into the field code, for example 4 - 1 = 3.
    MemWrite32(stm32::PWR_BASE + stm32::pwr_f7::CR1, cr | (((4U - scale) & 3U) << stm32::pwr_f7::CR1_VOS_SHIFT));
  } else if constexpr (kL4) {
    const kvr_int32u cr = MemRead32(stm32::PWR_BASE + stm32::pwr_l4::CR1) & ~stm32::pwr_l4::CR1_VOS;
    MemWrite32(stm32::PWR_BASE + stm32::pwr_l4::CR1, cr | ((scale & 3U) << stm32::pwr_l4::CR1_VOS_SHIFT));
  }
}

// The sense differs by family: on F4 and F7 it is 1 once the voltage has settled, on L4 it is 1
// while the voltage is still changing. Elsewhere it stays 0, so a loop waiting for 1 would not
// end.
uint32_t LL_PWR_IsActiveFlag_VOS(void)
{
  if constexpr (kF4) return (MemRead32(stm32::PWR_BASE + stm32::pwr_f4::CSR) & stm32::pwr_f4::CSR_VOSRDY) != 0U;
  if constexpr (kF7) return (MemRead32(stm32::PWR_BASE + stm32::pwr_f7::CSR1) & stm32::pwr_f7::CSR1_VOSRDY) != 0U;
  if constexpr (kL4) return (MemRead32(stm32::PWR_BASE + stm32::pwr_l4::SR2) & stm32::pwr_l4::SR2_VOSF) != 0U;
  return 0U;
}

// First of two steps, without waiting: the caller polls LL_PWR_IsActiveFlag_OD, then calls
// LL_PWR_EnableOverDriveSwitching and polls LL_PWR_IsActiveFlag_ODSW. Has no effect except on F7,
// where alone the flags can become 1.
void LL_PWR_EnableOverDriveMode(void)
{
  const kvr_addr cr1 = stm32::PWR_BASE + stm32::pwr_f7::CR1;
  if constexpr (kF7) MemWrite32(cr1, MemRead32(cr1) | stm32::pwr_f7::CR1_ODEN);
}
uint32_t LL_PWR_IsActiveFlag_OD(void)
{
  return kF7 && (MemRead32(stm32::PWR_BASE + stm32::pwr_f7::CSR1) & stm32::pwr_f7::CSR1_ODRDY) != 0U;
}
void LL_PWR_EnableOverDriveSwitching(void)
{
  const kvr_addr cr1 = stm32::PWR_BASE + stm32::pwr_f7::CR1;
  if constexpr (kF7) MemWrite32(cr1, MemRead32(cr1) | stm32::pwr_f7::CR1_ODSWEN);
}
uint32_t LL_PWR_IsActiveFlag_ODSW(void)
{
  return kF7 && (MemRead32(stm32::PWR_BASE + stm32::pwr_f7::CSR1) & stm32::pwr_f7::CSR1_ODSWRDY) != 0U;
}

void LL_RCC_HSE_Enable(void) { Modify(0x00U, 0U, stm32::RCC_CR_HSEON); }
void LL_RCC_HSE_Disable(void) { Modify(0x00U, stm32::RCC_CR_HSEON, 0U); }
// To be called before LL_RCC_HSE_Enable: the hardware accepts HSEBYP only while HSE is off.
void LL_RCC_HSE_EnableBypass(void) { Modify(0x00U, 0U, stm32::RCC_CR_HSEBYP); }
uint32_t LL_RCC_HSE_IsReady(void) { return (Rd(0x00U) & stm32::RCC_CR_HSERDY) != 0U; }
void LL_RCC_HSI_Enable(void) { Modify(0x00U, 0U, R.hsion); }
uint32_t LL_RCC_HSI_IsReady(void) { return (Rd(0x00U) & R.hsirdy) != 0U; }
void LL_RCC_HSI_SetCalibTrimming(uint32_t value)
{
  // The trim field is in CR unless the layout names a separate ICSCR register.
  const kvr_addr reg = (R.icscr == stm32::RCC_NONE) ? 0x00U : R.icscr;
  Modify(reg, R.hsitrim_mask << R.hsitrim_shift, (value & R.hsitrim_mask) << R.hsitrim_shift);
}

#if (KVR_STM32_FAMILY == KVR_STM32_F0) || (KVR_STM32_FAMILY == KVR_STM32_F1) || (KVR_STM32_FAMILY == KVR_STM32_F3)
// The PLL must be off, as its fields are locked while it runs. mul is the real factor, 2 to 16,
// and prediv the real divisor, 1 to 16: 9 is stored as 7 and 2 as 1. Without CFGR2, prediv is
// ignored.
void LL_RCC_PLL_ConfigDomain_SYS(uint32_t source, uint32_t mul, uint32_t prediv)
{
  kvr_int32u src = 0U;
  if (kF0) {
    src = ((source == LL_RCC_PLLSOURCE_HSE) ? stm32::RCC_PLLSRC_F0_HSE_PREDIV : stm32::RCC_PLLSRC_F0_HSI_DIV2)
          << stm32::RCC_CFGR_PLLSRC_SHIFT_F0;
  } else if (source == LL_RCC_PLLSOURCE_HSE) {
    src = stm32::RCC_CFGR_PLLSRC_F1F3; /* F1: PLLXTPRE stays 0, HSE undivided */
  }
  /* F0: PLLSRC bits 16:15; F1, F3: bit 16 (bit 15 belongs to the ADC prescaler there). */
  const kvr_int32u src_mask = kF0 ? (0x3U << stm32::RCC_CFGR_PLLSRC_SHIFT_F0) : stm32::RCC_CFGR_PLLSRC_F1F3;
  Modify(R.cfgr, src_mask | stm32::RCC_CFGR_PLLXTPRE | (0xFU << stm32::RCC_CFGR_PLLMUL_SHIFT),
         src | (((mul - 2U) & 0xFU) << stm32::RCC_CFGR_PLLMUL_SHIFT));
  // Has to follow the CFGR write: on F0 and F3 PLLXTPRE is the same bit as the lowest PREDIV bit,
  // so clearing it afterwards would turn a divisor of 2 into 1.
  if (R.cfgr2 != stm32::RCC_NONE) Modify(R.cfgr2, stm32::RCC_CFGR2_PREDIV_MASK, (prediv - 1U) & stm32::RCC_CFGR2_PREDIV_MASK);
}
#if (KVR_STM32_FAMILY != KVR_STM32_F0)
// A set bit feeds USB the PLL clock undivided, a clear one divides it by 1.5: 72 MHz needs it
// clear to reach 48 MHz.
void LL_RCC_SetUSBClockSource(uint32_t source) { Modify(R.cfgr, R.cfgr_usbpre, (source != 0U) ? R.cfgr_usbpre : 0U); }
#endif
#elif (KVR_STM32_FAMILY == KVR_STM32_F2) || (KVR_STM32_FAMILY == KVR_STM32_F4) || (KVR_STM32_FAMILY == KVR_STM32_F7)
namespace {
// P and Q share this register with the source, M and N. The caller's clear and set masks replace
// its own output divider and keep the other one, but both callers rewrite the shared fields, so
// they must pass the same source, m and n.
void ConfigMnSource(uint32_t source, uint32_t m, uint32_t n, kvr_int32u clear, kvr_int32u set)
{
  using namespace stm32;
  Modify(R.pllcfgr,
         RCC_PLLCFGR_PLLSRC | RCC_PLLCFGR_PLLM_MASK | (RCC_PLLCFGR_PLLN_MASK << RCC_PLLCFGR_PLLN_SHIFT) | clear,
         ((source == LL_RCC_PLLSOURCE_HSE) ? RCC_PLLCFGR_PLLSRC : 0U) | (m & RCC_PLLCFGR_PLLM_MASK) |
             ((n & RCC_PLLCFGR_PLLN_MASK) << RCC_PLLCFGR_PLLN_SHIFT) | set);
}
} /* namespace */
void LL_RCC_PLL_ConfigDomain_SYS(uint32_t source, uint32_t m, uint32_t n, uint32_t p)
{
  // p is the real divisor 2, 4, 6 or 8, stored as 0 to 3.
  ConfigMnSource(source, m, n, 0x3U << stm32::RCC_PLLCFGR_PLLP_SHIFT, ((p / 2U - 1U) & 0x3U) << stm32::RCC_PLLCFGR_PLLP_SHIFT);
}
void LL_RCC_PLL_ConfigDomain_48M(uint32_t source, uint32_t m, uint32_t n, uint32_t q)
{
  // q is stored unchanged; a VCO of 336 MHz with q 7 gives 48 MHz.
  ConfigMnSource(source, m, n, stm32::RCC_PLLCFGR_PLLQ_MASK << stm32::RCC_PLLCFGR_PLLQ_SHIFT,
                 (q & stm32::RCC_PLLCFGR_PLLQ_MASK) << stm32::RCC_PLLCFGR_PLLQ_SHIFT);
}
#else
void LL_RCC_PLL_ConfigDomain_SYS(uint32_t source, uint32_t m, uint32_t n, uint32_t r)
{
  using namespace stm32;
  kvr_int32u src = RCC_PLLCFGR_PLLSRC_HSI;
  if (source == LL_RCC_PLLSOURCE_HSE) src = RCC_PLLCFGR_PLLSRC_HSE;
  if (source == LL_RCC_PLLSOURCE_MSI) src = RCC_PLLCFGR_PLLSRC_MSI;
  const kvr_int32u r_shift = kG0 ? RCC_PLLCFGR_PLLR_SHIFT_G0 : RCC_PLLCFGR_PLLR_SHIFT_L4;
  const kvr_int32u r_mask = kG0 ? 0x7U : 0x3U;
  // The inverse of the decoding in PllHz: r = 2 is stored as 1 on G0 and as 0 on L4.
  const kvr_int32u r_field = kG0 ? (r - 1U) : (r / 2U - 1U);
  Modify(R.pllcfgr,
         RCC_PLLCFGR_PLLSRC_MASK | (0x7U << RCC_PLLCFGR_PLLM_SHIFT_MNR) | (RCC_PLLCFGR_PLLN_MASK_MNR << RCC_PLLCFGR_PLLN_SHIFT_MNR) |
             (r_mask << r_shift),
         src | (((m - 1U) & 0x7U) << RCC_PLLCFGR_PLLM_SHIFT_MNR) | ((n & RCC_PLLCFGR_PLLN_MASK_MNR) << RCC_PLLCFGR_PLLN_SHIFT_MNR) |
             ((r_field & r_mask) << r_shift));
}
// Opens the PLL's R output. LL_RCC_PLL_ConfigDomain_SYS does not do it, and without it a locked
// PLL delivers no system clock.
void LL_RCC_PLL_EnableDomain_SYS(void)
{
  Modify(R.pllcfgr, 0U, kG0 ? stm32::RCC_PLLCFGR_PLLREN_G0 : stm32::RCC_PLLCFGR_PLLREN_L4);
}
#endif

void LL_RCC_PLL_Enable(void) { Modify(0x00U, 0U, stm32::RCC_CR_PLLON); }
void LL_RCC_PLL_Disable(void) { Modify(0x00U, stm32::RCC_CR_PLLON, 0U); }
uint32_t LL_RCC_PLL_IsReady(void) { return (Rd(0x00U) & stm32::RCC_CR_PLLRDY) != 0U; }

// The prescaler calls take field codes, not divisors: for AHB, 8 means divide by 2, while a 2
// would leave the clock undivided.
void LL_RCC_SetAHBPrescaler(uint32_t code) { Modify(R.cfgr, 0xFU << R.hpre_shift, (code & 0xFU) << R.hpre_shift); }
void LL_RCC_SetAPB1Prescaler(uint32_t code) { Modify(R.cfgr, 0x7U << R.ppre1_shift, (code & 0x7U) << R.ppre1_shift); }
#if (KVR_STM32_FAMILY != KVR_STM32_F0) && (KVR_STM32_FAMILY != KVR_STM32_G0)
void LL_RCC_SetAPB2Prescaler(uint32_t code) { Modify(R.cfgr, 0x7U << R.ppre2_shift, (code & 0x7U) << R.ppre2_shift); }
#endif
// Only asks for the switch; poll LL_RCC_GetSysClkSource until it returns the new source before
// relying on the new speed.
void LL_RCC_SetSysClkSource(uint32_t source) { Modify(R.cfgr, R.sw_mask, source & R.sw_mask); }
uint32_t LL_RCC_GetSysClkSource(void) { return (Rd(R.cfgr) >> R.sws_shift) & R.sw_mask; }

// Returns the clock tree to its reset set-up. The order matters: start the internal oscillator,
// run from it, and only then stop HSE and the PLL. The waits have no time-out. SystemCoreClock and
// the flash latency are left as they were.
void LL_RCC_DeInit(void)
{
  if (kL4) {
    /* The L4 starts on MSI: that is the clock to return to. */
    Modify(0x00U, 0U, stm32::RCC_CR_MSION);
    while ((Rd(0x00U) & stm32::RCC_CR_MSIRDY) == 0U) {
    }
  } else {
    LL_RCC_HSI_Enable();
    while (LL_RCC_HSI_IsReady() == 0U) {
    }
    LL_RCC_HSI_SetCalibTrimming(R.hsitrim_default);
  }
  /* The system clock back on HSI (L4: on MSI, as after reset) before the PLL stops. */
  /* F0, F1, F3 keep the PLL fields in CFGR: they change only once the PLL has stopped. */
  constexpr kvr_int32u kPllFields =
      (R.pll == stm32::RCC_PLL_CFGR_MUL) ? ((0x3U << 15) | stm32::RCC_CFGR_PLLXTPRE | (0xFU << stm32::RCC_CFGR_PLLMUL_SHIFT)) : 0U;
  // Selects the internal oscillator and resets the prescalers in one write, while the PLL fields
  // keep their present values.
  Wr(R.cfgr, (Rd(R.cfgr) & kPllFields) | R.cfgr_reset);
  while (LL_RCC_GetSysClkSource() != (kL4 ? 0U : R.sw_hsi)) {
  }
  // Only now, because the hardware does not let go of an oscillator or PLL that still feeds the
  // system clock.
  Modify(0x00U, stm32::RCC_CR_HSEON | stm32::RCC_CR_CSSON | stm32::RCC_CR_PLLON, 0U);
  while (LL_RCC_PLL_IsReady() != 0U) {
  }
  // A separate write, since HSEBYP can change only after HSEON has been cleared.
  Modify(0x00U, stm32::RCC_CR_HSEBYP, 0U);
  // The PLL has stopped, so this second write can also reset the fields held back above.
  Wr(R.cfgr, R.cfgr_reset);
  if (R.pllcfgr != stm32::RCC_NONE) Wr(R.pllcfgr, R.pllcfgr_reset);
  if (R.cfgr2 != stm32::RCC_NONE) Wr(R.cfgr2, 0U);
  Wr(R.cir, 0U);
  // Clears the reset cause flags; code that wants to know why the chip restarted must read them
  // before this call.
  Modify(R.csr, 0U, R.csr_rmvf);
}

// Generates the five calls of one bus. IsEnabledClock returns 1 only if all the bits asked for are
// set, not just some of them.
#define KVR_LL_BUS_IMPL(name, bus)                                                                               \
  void LL_##name##_EnableClock(uint32_t periphs) { SetBus(stm32::bus, false, periphs, true); }                   \
  void LL_##name##_DisableClock(uint32_t periphs) { SetBus(stm32::bus, false, periphs, false); }                 \
  uint32_t LL_##name##_IsEnabledClock(uint32_t periphs) { return (Rd(R.enr[stm32::bus]) & periphs) == periphs; } \
  void LL_##name##_ForceReset(uint32_t periphs) { SetBus(stm32::bus, true, periphs, true); }                     \
  void LL_##name##_ReleaseReset(uint32_t periphs) { SetBus(stm32::bus, true, periphs, false); }
KVR_LL_BUS_IMPL(AHB1_GRP1, RCC_BUS_AHB1)
KVR_LL_BUS_IMPL(APB1_GRP1, RCC_BUS_APB1_GRP1)
#if (KVR_STM32_FAMILY == KVR_STM32_F0) || (KVR_STM32_FAMILY == KVR_STM32_G0) || (KVR_STM32_FAMILY == KVR_STM32_L4)
KVR_LL_BUS_IMPL(APB1_GRP2, RCC_BUS_APB1_GRP2)
#endif
#if (KVR_STM32_FAMILY != KVR_STM32_F0) && (KVR_STM32_FAMILY != KVR_STM32_G0)
KVR_LL_BUS_IMPL(APB2_GRP1, RCC_BUS_APB2_GRP1)
#endif
#if (KVR_STM32_FAMILY == KVR_STM32_F2) || (KVR_STM32_FAMILY == KVR_STM32_F4) || \
    (KVR_STM32_FAMILY == KVR_STM32_F7) || (KVR_STM32_FAMILY == KVR_STM32_L4)
KVR_LL_BUS_IMPL(AHB2_GRP1, RCC_BUS_AHB2)
KVR_LL_BUS_IMPL(AHB3_GRP1, RCC_BUS_AHB3)
#endif
#if (KVR_STM32_FAMILY == KVR_STM32_G0)
KVR_LL_BUS_IMPL(IOP_GRP1, RCC_BUS_IOP)
#endif
