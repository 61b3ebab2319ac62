/* HAL RCC and PWR calls on the chip's registers, over the family's RCC layout
 * (stm32_rcc_regs.h) and the LL calls for flash latency, regulator and frequencies. The PLL
 * shapes each have their encoder. */
#include "stm32_hal.h"
#include "stm32_hal_cortex.h"
#include "stm32_hal_rcc.h"
#include "stm32_ll_rcc.h"
#include "stm32_pwr_regs.h"
#include "stm32_rcc_regs.h"

namespace {

// Brings up and reports the chip's clock tree by direct register access, one source serving every
// family: the compile-time family picks a layout, kL, and the helpers take their offsets and field
// positions from it. HAL_RCC_OscConfig starts oscillators and PLL, then HAL_RCC_ClockConfig moves
// SYSCLK onto them and ends by refreshing SystemCoreClock and the tick. The clock state is not
// cached: the source in use is read back from the registers, so the guards on a running clock hold
// whoever started it. Waits are limited by HAL_GetTick, so the tick must already be advancing.
constexpr uint32_t kFamily = KVR_STM32_FAMILY;

/* PLL shapes: multiplier and pre-divider (F0, F1, F3), M/N/P/Q (F2, F4, F7), and the M/N/R
 * PLLs of L4 and G0. */
enum class tPll : uint8_t { kMulDiv, kMnpq, kL4, kG0 };

// F2, F4 and F7 share the last layout, which is also where a family not named here ends up.
constexpr const stm32::tRccLayout &kR = (kFamily == KVR_STM32_F0)   ? stm32::RCC_F0
                                       : (kFamily == KVR_STM32_F1) ? stm32::RCC_F1
                                       : (kFamily == KVR_STM32_F3) ? stm32::RCC_F3
                                       : (kFamily == KVR_STM32_G0) ? stm32::RCC_G0
                                       : (kFamily == KVR_STM32_L4) ? stm32::RCC_L4
                                                                   : stm32::RCC_F2F4F7;
// The layout's own PLL kind settles the first two shapes; L4 and G0 are split by family because
// they place and code P, Q and R differently.
constexpr tPll kPll = (kR.pll == stm32::RCC_PLL_CFGR_MUL)      ? tPll::kMulDiv
                      : (kR.pll == stm32::RCC_PLL_PLLCFGR_MNP) ? tPll::kMnpq
                      : (kFamily == KVR_STM32_L4)              ? tPll::kL4
                                                               : tPll::kG0;

/* The register that selects the USART2 kernel clock, and the field's position: F0 CFGR3,
 * G0 and L4 CCIPR; 0 where USART2 always runs on its bus clock. */
constexpr kvr_addr kUsart2Sel = (kFamily == KVR_STM32_F0) ? 0x30U
                                : (kFamily == KVR_STM32_G0) ? 0x54U
                                : (kFamily == KVR_STM32_L4) ? 0x88U
                                                            : 0U;
// The 2 serves both G0 and L4. On the remaining families it has no effect, since kUsart2Sel is 0
// there.
constexpr uint32_t kUsart2SelShift = (kFamily == KVR_STM32_F0) ? 16U : 2U;

/* The layout's fields under the names this file uses. */
struct tLayout {
  // rcc is an absolute base, the others are offsets from it. In pllcfgr and cfgr2 a 0 means the
  // register is absent; offset 0 is the control register, so it cannot be mistaken for a real
  // entry.
  kvr_addr rcc, cfgr, pllcfgr, cfgr2;
  // hsi_on and hsi_rdy are masks in place. sw_mask is unshifted: it covers SW at bit 0 and, moved
  // up by sws_shift, the status field SWS.
  uint32_t hsi_on, hsi_rdy, sw_mask, sws_shift, hpre_shift, ppre1_shift, ppre2_shift;
  uint32_t sw_hsi, sw_hse, sw_pll;
  tPll pll;
};
constexpr uint32_t kNoField = 0U;
// RCC_NONE is folded to 0 so that absence is one compare at each use. Left as it is, the marker
// would be added to the base and address something else.
constexpr tLayout kL = {kR.base, kR.cfgr, (kR.pllcfgr == stm32::RCC_NONE) ? 0U : kR.pllcfgr,
                        (kR.cfgr2 == stm32::RCC_NONE) ? 0U : kR.cfgr2, kR.hsion, kR.hsirdy, kR.sw_mask, kR.sws_shift,
                        kR.hpre_shift, kR.ppre1_shift, (kR.ppre2_shift == stm32::RCC_NONE) ? kNoField : kR.ppre2_shift,
                        kR.sw_hsi, kR.sw_hse, kR.sw_pll, kPll};

/* Control register bits, alike on every family. */
constexpr uint32_t kCrHseOn = stm32::RCC_CR_HSEON, kCrHseRdy = stm32::RCC_CR_HSERDY, kCrHseByp = stm32::RCC_CR_HSEBYP;
constexpr uint32_t kCrPllOn = stm32::RCC_CR_PLLON, kCrPllRdy = stm32::RCC_CR_PLLRDY;

constexpr uint32_t kHseTimeoutMs = 100U, kOscTimeoutMs = 2U, kSwitchTimeoutMs = 5000U;

/* G0 regulator: laid out as on the L4. */
constexpr kvr_addr kPwrCr1 = stm32::PWR_BASE + stm32::pwr_l4::CR1, kPwrSr2 = stm32::PWR_BASE + stm32::pwr_l4::SR2;
constexpr uint32_t kPwrTimeoutMs = 1000U;

uint32_t Read(kvr_addr offset) { return MemRead32(kL.rcc + offset); }
void Write(kvr_addr offset, uint32_t v) { MemWrite32(kL.rcc + offset, v); }
// Three separate steps, not atomic: an interrupt handler must not change the same register in
// between, or its change is overwritten.
void Modify(kvr_addr offset, uint32_t clear, uint32_t set) { Write(offset, (Read(offset) & ~clear) | set); }
void ModifyAt(kvr_addr addr, uint32_t clear, uint32_t set) { MemWrite32(addr, (MemRead32(addr) & ~clear) | set); }

/* Waits until (register & mask) == value; false after `limit_ms`. */
bool WaitFor(kvr_addr addr, uint32_t mask, uint32_t value, uint32_t limit_ms)
{
  const uint32_t start = HAL_GetTick();
  while ((MemRead32(addr) & mask) != value) {
    // The unsigned difference stays right when the tick wraps: from 0xFFFFFFFF to 1 gives 2. The
    // strict compare grants the full limit even if the first tick was nearly over, so a limit of 2
    // fails at a difference of 3.
    if ((uint32_t)(HAL_GetTick() - start) > limit_ms) {
      return false;
    }
  }
  return true;
}

/* A PLL request as register fields: the value, the fields it covers, and on F0/F3 the
 * pre-divider register. False for a factor the family cannot set. */
struct tPllFields {
  // value has no bit outside mask, which lets PllMatches compare the masked register with it
  // directly.
  uint32_t value, mask;
  uint32_t cfgr2; /* PREDIV - 1, F0 and F3 with the HSE */
};

bool In(uint32_t v, uint32_t lo, uint32_t hi) { return (v >= lo) && (v <= hi); }

// Touches no register, so a refused request leaves the clocks as they were. Ranges are checked
// before shifting because an oversized factor would spill into the neighbouring field.
bool EncodePll(const RCC_PLLInitTypeDef &p, tPllFields *f)
{
  const bool hse = (p.PLLSource == RCC_PLLSOURCE_HSE);
  *f = {0U, 0U, 0U};
  switch (kL.pll) {
    case tPll::kMulDiv: {
      if (!In(p.PLLMUL, 2U, 16U)) {
        return false;
      }
      const bool f1 = (kFamily == KVR_STM32_F1);
      // PREDIV matters only with the HSE, so with the HSI it may stay 0. The F1 has a single
      // divide-by-two bit, hence its limit of 2.
      if (hse && !In(p.PREDIV, 1U, f1 ? 2U : 16U)) {
        return false;
      }
      // The multiplier is stored less 2. PLLMUL 9 from the HSE with PREDIV 1 gives (7 << 18) | (1
      // << 16) = 0x1D0000, with cfgr2 0.
      f->value = ((p.PLLMUL - 2U) << 18) | (hse ? (1U << 16) : 0U) | ((f1 && hse && (p.PREDIV == 2U)) ? (1U << 17) : 0U);
      // On the F0 the source field also takes in bit 15. It is in the mask but not in the value,
      // so it gets cleared and the HSI enters the PLL halved.
      f->mask = (0xFU << 18) | (1U << 16) | (f1 ? (1U << 17) : 0U) | ((kFamily == KVR_STM32_F0) ? (1U << 15) : 0U);
      f->cfgr2 = hse ? (p.PREDIV - 1U) : 0U;
      return true;
    }
    case tPll::kMnpq: {
      // PLLR 0 stands for a chip without that output and passes; any other value must fit 2 to 7.
      if (!In(p.PLLM, 2U, 63U) || !In(p.PLLN, 50U, 432U) || !In(p.PLLP, 2U, 8U) || ((p.PLLP % 2U) != 0U) ||
          !In(p.PLLQ, 2U, 15U) || ((p.PLLR != 0U) && !In(p.PLLR, 2U, 7U))) {
        return false;
      }
      // P is stored as P / 2 - 1, the rest as they are. HSE with M 8, N 336, P 2, Q 7 and R 0
      // gives 0x07405408.
      f->value = p.PLLM | (p.PLLN << 6) | (((p.PLLP / 2U) - 1U) << 16) | (hse ? (1U << 22) : 0U) | (p.PLLQ << 24) |
                 (p.PLLR << 28);
      // With PLLR 0 its bits stay out of the mask, so they are neither written nor compared.
      f->mask = 0x3FU | (0x1FFU << 6) | (0x3U << 16) | (1U << 22) | (0xFU << 24) | ((p.PLLR != 0U) ? (0x7U << 28) : 0U);
      return true;
    }
    case tPll::kL4: {
      const auto even = [](uint32_t d) { return In(d, 2U, 8U) && ((d % 2U) == 0U); };
      // P has just two settings here, 7 and 17, held in one bit; Q and R take only the even
      // dividers 2 to 8.
      if (!In(p.PLLM, 1U, 8U) || !In(p.PLLN, 8U, 86U) || ((p.PLLP != 7U) && (p.PLLP != 17U)) || !even(p.PLLQ) ||
          !even(p.PLLR)) {
        return false;
      }
      // M is stored less 1, Q and R as half less 1, and bit 24 switches the R output on. HSI with
      // M 1, N 20, P 7, Q 2, R 2 gives 0x01001402.
      f->value = (hse ? 3U : 2U) | ((p.PLLM - 1U) << 4) | (p.PLLN << 8) | ((p.PLLP == 17U) ? (1U << 17) : 0U) |
                 (((p.PLLQ / 2U) - 1U) << 21) | (1U << 24) | (((p.PLLR / 2U) - 1U) << 25);
      f->mask = 0x3U | (0x7U << 4) | (0x7FU << 8) | (1U << 17) | (0x3U << 21) | (1U << 24) | (0x3U << 25);
      return true;
    }
    case tPll::kG0: {
      if (!In(p.PLLM, 1U, 8U) || !In(p.PLLN, 8U, 86U) || !In(p.PLLP, 2U, 32U) || !In(p.PLLQ, 2U, 8U) ||
          !In(p.PLLR, 2U, 8U)) {
        return false;
      }
      // P, Q and R are all stored less 1, and bit 28 switches the R output on. HSI with M 1, N 16,
      // P 2, Q 2, R 2 gives 0x32021002.
      f->value = (hse ? 3U : 2U) | ((p.PLLM - 1U) << 4) | (p.PLLN << 8) | ((p.PLLP - 1U) << 17) |
                 ((p.PLLQ - 1U) << 25) | (1U << 28) | ((p.PLLR - 1U) << 29);
      f->mask = 0x3U | (0x7U << 4) | (0x7FU << 8) | (0x1FU << 17) | (0x7U << 25) | (1U << 28) | (0x7U << 29);
      return true;
    }
  }
  return false;
}

// The multiplier families keep the PLL settings in CFGR beside the bus dividers, so writes there
// must go through the mask.
kvr_addr PllReg(void) { return (kL.pll == tPll::kMulDiv) ? kL.cfgr : kL.pllcfgr; }

bool PllMatches(const tPllFields &f)
{
  if ((Read(PllReg()) & f.mask) != f.value) {
    return false;
  }
  // The pre-divider counts only when the family has CFGR2 and the request uses the HSE, which is
  // bit 16 in that shape. With the HSI a leftover value there is no mismatch.
  const bool hse_prediv = (kL.cfgr2 != 0U) && ((f.value & (1U << 16)) != 0U);
  return !hse_prediv || ((Read(kL.cfgr2) & 0xFU) == f.cfgr2);
}

/* The source of the running PLL. */
bool PllFromHse(void)
{
  const uint32_t v = Read(PllReg());
  switch (kL.pll) {
    case tPll::kMulDiv: return (v & (1U << 16)) != 0U;
    case tPll::kMnpq: return (v & (1U << 22)) != 0U;
    case tPll::kL4:
    case tPll::kG0: return (v & 0x3U) == 3U;
  }
  return false;
}

// Reads the status field, so it tells what the hardware runs on now, not what SW last asked for.
uint32_t SwsCode(void) { return (Read(kL.cfgr) >> kL.sws_shift) & kL.sw_mask; }

// True also when the HSE feeds the core indirectly, through the PLL.
bool HseInUse(void)
{
  const uint32_t src = Stm32RccSysClkSource();
  return (src == RCC_SYSCLKSOURCE_HSE) || ((src == RCC_SYSCLKSOURCE_PLLCLK) && PllFromHse());
}

// On an L4 running from MSI this is true as well, because Stm32RccSysClkSource reports MSI as HSI.
bool HsiInUse(void)
{
  const uint32_t src = Stm32RccSysClkSource();
  return (src == RCC_SYSCLKSOURCE_HSI) || ((src == RCC_SYSCLKSOURCE_PLLCLK) && !PllFromHse());
}

HAL_StatusTypeDef ConfigHse(uint32_t state)
{
  // A running HSE is left alone: on or bypass both succeed without a register write, so a
  // different bypass setting is not applied here.
  if (HseInUse()) {
    return (state == RCC_HSE_OFF) ? HAL_ERROR : HAL_OK;
  }
  /* The bypass bit may change only with the HSE off. */
  Modify(0U, kCrHseOn, 0U);
  if (!WaitFor(kL.rcc, kCrHseRdy, 0U, kHseTimeoutMs)) {
    return HAL_TIMEOUT;
  }
  // Switching off also clears the bypass bit.
  Modify(0U, kCrHseByp, (state == RCC_HSE_BYPASS) ? kCrHseByp : 0U);
  if (state == RCC_HSE_OFF) {
    return HAL_OK;
  }
  Modify(0U, 0U, kCrHseOn);
  return WaitFor(kL.rcc, kCrHseRdy, kCrHseRdy, kHseTimeoutMs) ? HAL_OK : HAL_TIMEOUT;
}

void TrimHsi(uint32_t value)
{
  // Only this marker skips the write; 0 is a trim like any other and is written.
  if (value == RCC_HSICALIBRATION_DEFAULT) {
    return;
  }
  // Without an ICSCR the trim field sits in the control register, at offset 0.
  const kvr_addr reg = (kR.icscr == stm32::RCC_NONE) ? 0U : kR.icscr;
  Modify(reg, kR.hsitrim_mask << kR.hsitrim_shift, (value & kR.hsitrim_mask) << kR.hsitrim_shift);
}

HAL_StatusTypeDef ConfigHsi(uint32_t state, uint32_t trim)
{
  if (HsiInUse() && (state == RCC_HSI_OFF)) {
    return HAL_ERROR;
  }
  if (state == RCC_HSI_OFF) {
    Modify(0U, kL.hsi_on, 0U);
    return WaitFor(kL.rcc, kL.hsi_rdy, 0U, kOscTimeoutMs) ? HAL_OK : HAL_TIMEOUT;
  }
  Modify(0U, 0U, kL.hsi_on);
  if (!WaitFor(kL.rcc, kL.hsi_rdy, kL.hsi_rdy, kOscTimeoutMs)) {
    return HAL_TIMEOUT;
  }
  // Trimmed only after the ready flag, and also when the HSI was already running.
  TrimHsi(trim);
  return HAL_OK;
}

HAL_StatusTypeDef ConfigPll(const RCC_PLLInitTypeDef &pll)
{
  tPllFields f{};
  // Encoding comes first, so a bad factor is refused before the PLL is stopped. For a PLL that is
  // not to be switched on, the factors are not looked at.
  if ((pll.PLLState == RCC_PLL_ON) && !EncodePll(pll, &f)) {
    return HAL_ERROR;
  }
  if (Stm32RccSysClkSource() == RCC_SYSCLKSOURCE_PLLCLK) {
    /* The running PLL drives the core: only a request equal to it passes. */
    return ((pll.PLLState == RCC_PLL_ON) && PllMatches(f)) ? HAL_OK : HAL_ERROR;
  }
  // The factors may be changed only while the PLL is stopped, so the ready flag has to drop before
  // the writes below.
  Modify(0U, kCrPllOn, 0U);
  if (!WaitFor(kL.rcc, kCrPllRdy, 0U, kOscTimeoutMs)) {
    return HAL_TIMEOUT;
  }
  if (pll.PLLState != RCC_PLL_ON) {
    return HAL_OK;
  }
  Modify(PllReg(), f.mask, f.value);
  // With the HSI as source this writes 0, dividing by 1.
  if (kL.cfgr2 != 0U) {
    Modify(kL.cfgr2, 0xFU, f.cfgr2);
  }
  Modify(0U, 0U, kCrPllOn);
  return WaitFor(kL.rcc, kCrPllRdy, kCrPllRdy, kOscTimeoutMs) ? HAL_OK : HAL_TIMEOUT;
}

/* Bus divider fields from plain dividers; 0xFF for a divider the field cannot take. */
uint32_t HpreCode(uint32_t div)
{
  // There is no divide by 32 in the hardware field, so the codes jump from 16 to 64: 16 gives 11,
  // 64 gives 12, and 32 returns 0xFF.
  constexpr uint16_t kDivs[] = {2U, 4U, 8U, 16U, 64U, 128U, 256U, 512U};
  if (div == 1U) {
    return 0U;
  }
  for (uint32_t i = 0U; i < 8U; i++) {
    if (kDivs[i] == div) {
      return 8U + i;
    }
  }
  return 0xFFU;
}

// The top bit of the three turns division on, so 1 is code 0 and 2 starts at 4.
uint32_t PpreCode(uint32_t div)
{
  switch (div) {
    case 1U: return 0U;
    case 2U: return 4U;
    case 4U: return 5U;
    case 8U: return 6U;
    case 16U: return 7U;
    default: return 0xFFU;
  }
}


// An unknown source falls back to the HSI, as it does in SourceReady, so both judge the same
// clock.
uint32_t SwCode(uint32_t source)
{
  switch (source) {
    case RCC_SYSCLKSOURCE_HSE: return kL.sw_hse;
    case RCC_SYSCLKSOURCE_PLLCLK: return kL.sw_pll;
    default: return kL.sw_hsi;
  }
}

bool SourceReady(uint32_t source)
{
  const uint32_t cr = Read(0U);
  switch (source) {
    case RCC_SYSCLKSOURCE_HSE: return (cr & kCrHseRdy) != 0U;
    case RCC_SYSCLKSOURCE_PLLCLK: return (cr & kCrPllRdy) != 0U;
    default: return (cr & kL.hsi_rdy) != 0U;
  }
}

// Reading back turns a setting that did not take into HAL_ERROR before the clock is raised on the
// strength of it.
HAL_StatusTypeDef SetLatency(uint32_t latency)
{
  LL_FLASH_SetLatency(latency);
  return (LL_FLASH_GetLatency() == latency) ? HAL_OK : HAL_ERROR;
}

LL_RCC_ClocksTypeDef Clocks(void)
{
  LL_RCC_ClocksTypeDef clocks = {};
  LL_RCC_GetSystemClocksFreq(&clocks);
  return clocks;
}

} /* namespace */

uint32_t Stm32RccSysClkSource(void)
{
  const uint32_t sws = SwsCode();
  if (sws == kL.sw_pll) {
    return RCC_SYSCLKSOURCE_PLLCLK;
  }
  if (sws == kL.sw_hse) {
    return RCC_SYSCLKSOURCE_HSE;
  }
  /* L4 MSI counts as "not HSE, not PLL" for the callers; its frequency is told apart below. */
  return RCC_SYSCLKSOURCE_HSI;
}

// Oscillators come before the PLL so that its input is already stable. The first failure ends the
// sequence. The PLL part depends on PLLState alone, not on OscillatorType.
HAL_StatusTypeDef HAL_RCC_OscConfig(const RCC_OscInitTypeDef *osc)
{
  if (osc == nullptr) {
    return HAL_ERROR;
  }
  HAL_StatusTypeDef status = HAL_OK;
  if ((osc->OscillatorType & RCC_OSCILLATORTYPE_HSE) != 0U) {
    status = ConfigHse(osc->HSEState);
  }
  if ((status == HAL_OK) && ((osc->OscillatorType & RCC_OSCILLATORTYPE_HSI) != 0U)) {
    status = ConfigHsi(osc->HSIState, osc->HSICalibrationValue);
  }
  if ((status == HAL_OK) && (osc->PLL.PLLState != RCC_PLL_NONE)) {
    status = ConfigPll(osc->PLL);
  }
  return status;
}

HAL_StatusTypeDef HAL_RCC_ClockConfig(const RCC_ClkInitTypeDef *clk, uint32_t flash_latency)
{
  if ((clk == nullptr) || (flash_latency > LL_FLASH_LATENCY_7)) {
    return HAL_ERROR;
  }
  // All three are encoded up front, but a bad divider is refused only if its ClockType bit is set,
  // so unused fields may stay 0.
  const uint32_t hpre = HpreCode(clk->AHBCLKDivider);
  const uint32_t ppre1 = PpreCode(clk->APB1CLKDivider);
  const uint32_t ppre2 = PpreCode(clk->APB2CLKDivider);
  if ((((clk->ClockType & RCC_CLOCKTYPE_HCLK) != 0U) && (hpre == 0xFFU)) ||
      (((clk->ClockType & RCC_CLOCKTYPE_PCLK1) != 0U) && (ppre1 == 0xFFU)) ||
      (((clk->ClockType & RCC_CLOCKTYPE_PCLK2) != 0U) && (kL.ppre2_shift != 0U) && (ppre2 == 0xFFU))) {
    return HAL_ERROR;
  }
  // Kept from before any change: it decides on which side of the switch the latency is written.
  // Going from 0 to 5 writes it here, from 5 to 0 after SYSCLK has slowed, and an equal value
  // writes nothing.
  const uint32_t latency_now = LL_FLASH_GetLatency();
  if ((flash_latency > latency_now) && (SetLatency(flash_latency) != HAL_OK)) {
    return HAL_ERROR;
  }
  // Set ahead of the source, so a larger divider is in force before a faster SYSCLK arrives.
  if ((clk->ClockType & RCC_CLOCKTYPE_HCLK) != 0U) {
    Modify(kL.cfgr, 0xFU << kL.hpre_shift, hpre << kL.hpre_shift);
  }
  if ((clk->ClockType & RCC_CLOCKTYPE_SYSCLK) != 0U) {
    // A source that is not running would never show up in SWS, so it is refused instead of waiting
    // out the timeout.
    if (!SourceReady(clk->SYSCLKSource)) {
      return HAL_ERROR;
    }
    const uint32_t code = SwCode(clk->SYSCLKSource);
    Modify(kL.cfgr, kL.sw_mask, code);
    // Waiting for SWS matters for the step below: wait states may drop only once the core has
    // really left the faster clock.
    if (!WaitFor(kL.rcc + kL.cfgr, kL.sw_mask << kL.sws_shift, code << kL.sws_shift, kSwitchTimeoutMs)) {
      return HAL_TIMEOUT;
    }
  }
  if ((flash_latency < latency_now) && (SetLatency(flash_latency) != HAL_OK)) {
    return HAL_ERROR;
  }
  if ((clk->ClockType & RCC_CLOCKTYPE_PCLK1) != 0U) {
    Modify(kL.cfgr, 0x7U << kL.ppre1_shift, ppre1 << kL.ppre1_shift);
  }
  if (((clk->ClockType & RCC_CLOCKTYPE_PCLK2) != 0U) && (kL.ppre2_shift != 0U)) {
    Modify(kL.cfgr, 0x7U << kL.ppre2_shift, ppre2 << kL.ppre2_shift);
  }
  // The tick is derived from SystemCoreClock, so the variable is refreshed first and the tick
  // restarted from it at its present priority.
  SystemCoreClockUpdate();
  return HAL_InitTick(uwTickPrio);
}

HAL_StatusTypeDef HAL_RCCEx_PeriphCLKConfig(const RCC_PeriphCLKInitTypeDef *periph)
{
  if (periph == nullptr) {
    return HAL_ERROR;
  }
  // Families without a selector return HAL_OK untouched, as USART2 is on its bus clock there
  // anyway.
  if (((periph->PeriphClockSelection & RCC_PERIPHCLK_USART2) != 0U) && (kUsart2Sel != 0U)) {
    Modify(kUsart2Sel, 0x3U << kUsart2SelShift, (periph->Usart2ClockSelection & 0x3U) << kUsart2SelShift);
  }
  return HAL_OK;
}

HAL_StatusTypeDef HAL_PWREx_ControlVoltageScaling(uint32_t scale)
{
  // Checked on every family, even those with no regulator setting.
  if (scale != PWR_REGULATOR_VOLTAGE_SCALE1) {
    return HAL_ERROR;
  }
  if ((kFamily == KVR_STM32_F4) || (kFamily == KVR_STM32_F7)) {
    LL_PWR_SetRegulVoltageScaling(LL_PWR_REGU_VOLTAGE_SCALE1);
    return HAL_OK;
  }
  if (kFamily == KVR_STM32_L4) {
    LL_PWR_SetRegulVoltageScaling(LL_PWR_REGU_VOLTAGE_SCALE1);
    const uint32_t start = HAL_GetTick();
    // The flag stays set while the voltage is still moving; a faster clock must wait until it
    // clears.
    while (LL_PWR_IsActiveFlag_VOS() != 0U) {
      if ((uint32_t)(HAL_GetTick() - start) > kPwrTimeoutMs) {
        return HAL_TIMEOUT;
      }
    }
    return HAL_OK;
  }
  if (kFamily == KVR_STM32_G0) {
    ModifyAt(kPwrCr1, stm32::pwr_l4::CR1_VOS, 1U << stm32::pwr_l4::CR1_VOS_SHIFT);
    return WaitFor(kPwrSr2, stm32::pwr_l4::SR2_VOSF, 0U, kPwrTimeoutMs) ? HAL_OK : HAL_TIMEOUT;
  }
  return HAL_OK; /* no regulator setting */
}

HAL_StatusTypeDef HAL_PWREx_EnableOverDrive(void)
{
  if (kFamily != KVR_STM32_F7) {
    return HAL_ERROR;
  }
  LL_PWR_EnableOverDriveMode();
  // Over-drive must be ready before the switch to it is requested. Each of the two waits gets its
  // own full limit, as start is taken again for the second.
  uint32_t start = HAL_GetTick();
  while (LL_PWR_IsActiveFlag_OD() == 0U) {
    if ((uint32_t)(HAL_GetTick() - start) > kPwrTimeoutMs) {
      return HAL_TIMEOUT;
    }
  }
  LL_PWR_EnableOverDriveSwitching();
  start = HAL_GetTick();
  while (LL_PWR_IsActiveFlag_ODSW() == 0U) {
    if ((uint32_t)(HAL_GetTick() - start) > kPwrTimeoutMs) {
      return HAL_TIMEOUT;
    }
  }
  return HAL_OK;
}

uint32_t HAL_RCC_GetSysClockFreq(void) { return Clocks().SYSCLK_Frequency; }
uint32_t HAL_RCC_GetHCLKFreq(void) { return Clocks().HCLK_Frequency; }
uint32_t HAL_RCC_GetPCLK1Freq(void) { return Clocks().PCLK1_Frequency; }

uint32_t HAL_RCC_GetPCLK2Freq(void)
{
  const LL_RCC_ClocksTypeDef c = Clocks();
  // A zero from the LL call means no second APB, and the single bus answers for it.
  return (c.PCLK2_Frequency != 0U) ? c.PCLK2_Frequency : c.PCLK1_Frequency;
}

void SystemCoreClockUpdate(void)
{
  LL_SetSystemCoreClock(HAL_RCC_GetHCLKFreq());
}

void Stm32ClockEnable(tStm32ClockGate gate)
{
  // The bus indexes the family's table of enable registers. Only the gate's bits are set, so
  // enabling twice is harmless and other gates keep their state.
  const kvr_addr enr = kStm32Rcc.base + kStm32Rcc.enr[gate.bus];
  ModifyAt(enr, 0U, gate.mask);
  (void)MemRead32(enr);
}
