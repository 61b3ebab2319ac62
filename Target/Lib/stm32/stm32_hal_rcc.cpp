/* HAL RCC and PWR calls on the chip's registers. The families differ in where the
 * configuration and PLL fields sit and in the shape of their PLL; the layout is data, one
 * row per family, and the four PLL shapes each have their encoder. */
#include "stm32_hal_rcc.h"
#include "stm32_hal_cortex.h"

#ifndef HSE_VALUE
#define HSE_VALUE (8000000U) /* the board's crystal or external clock, Hz */
#endif

uint32_t SystemCoreClock;

namespace {

constexpr uint32_t kFamily = KVR_STM32_FAMILY;

/* PLL shapes: multiplier and pre-divider (F0, F1, F3), M/N/P/Q (F2, F4, F7), and the M/N/R
 * PLLs of L4 and G0. */
enum class tPll : uint8_t { kMulDiv, kMnpq, kL4, kG0 };

struct tLayout {
  kvr_addr rcc;
  kvr_addr cfgr, pllcfgr, cfgr2, kernel_sel; /* offsets; 0: absent */
  uint32_t hsi_on, hsi_rdy;
  uint32_t sw_mask;
  uint8_t sws_shift, hpre_shift, ppre1_shift, ppre2_shift; /* ppre2_shift 0: single APB */
  uint8_t sw_hsi, sw_hse, sw_pll;
  uint8_t usart2_sel_shift; /* field of the USART2 kernel clock in kernel_sel */
  kvr_addr flash_acr;
  uint32_t latency_mask;
  uint32_t hsi_hz;
  tPll pll;
};

constexpr kvr_addr kRccLow = 0x40021000U, kRccHigh = 0x40023800U;
constexpr kvr_addr kAcrLow = 0x40022000U, kAcrHigh = 0x40023C00U;

constexpr tLayout kLayouts[] = {
    /* F0 */ {kRccLow, 0x04U, 0U, 0x2CU, 0x30U, 1U << 0, 1U << 1, 0x3U, 2, 4, 8, 0, 0, 1, 2, 16, kAcrLow, 0x7U, 8000000U, tPll::kMulDiv},
    /* G0 */ {kRccLow, 0x08U, 0x0CU, 0U, 0x54U, 1U << 8, 1U << 10, 0x7U, 3, 8, 12, 0, 0, 1, 2, 2, kAcrLow, 0x7U, 16000000U, tPll::kG0},
    /* F1 */ {kRccLow, 0x04U, 0U, 0U, 0U, 1U << 0, 1U << 1, 0x3U, 2, 4, 8, 11, 0, 1, 2, 0, kAcrLow, 0x7U, 8000000U, tPll::kMulDiv},
    /* F2 */ {kRccHigh, 0x08U, 0x04U, 0U, 0U, 1U << 0, 1U << 1, 0x3U, 2, 4, 10, 13, 0, 1, 2, 0, kAcrHigh, 0xFU, 16000000U, tPll::kMnpq},
    /* F3 */ {kRccLow, 0x04U, 0U, 0x2CU, 0U, 1U << 0, 1U << 1, 0x3U, 2, 4, 8, 11, 0, 1, 2, 0, kAcrLow, 0x7U, 8000000U, tPll::kMulDiv},
    /* F4 */ {kRccHigh, 0x08U, 0x04U, 0U, 0U, 1U << 0, 1U << 1, 0x3U, 2, 4, 10, 13, 0, 1, 2, 0, kAcrHigh, 0xFU, 16000000U, tPll::kMnpq},
    /* L4 */ {kRccLow, 0x08U, 0x0CU, 0U, 0x88U, 1U << 8, 1U << 10, 0x3U, 2, 4, 8, 11, 1, 2, 3, 2, kAcrLow, 0x7U, 16000000U, tPll::kL4},
    /* F7 */ {kRccHigh, 0x08U, 0x04U, 0U, 0U, 1U << 0, 1U << 1, 0x3U, 2, 4, 10, 13, 0, 1, 2, 0, kAcrHigh, 0xFU, 16000000U, tPll::kMnpq},
};
static_assert(KVR_STM32_F0 == 0 && KVR_STM32_F7 == 7, "one layout row per family, in family order");
constexpr tLayout kL = kLayouts[kFamily];

/* Control register bits, alike on every family. */
constexpr uint32_t kCrHseOn = 1U << 16, kCrHseRdy = 1U << 17, kCrHseByp = 1U << 18;
constexpr uint32_t kCrPllOn = 1U << 24, kCrPllRdy = 1U << 25;
constexpr uint32_t kCrHsiTrimShift = 3U, kCrHsiTrimMask = 0x1FU << 3; /* F0 to F7 but L4 and G0 */
constexpr kvr_addr kIcscr = 0x04U;                                   /* L4, G0 trim register */
constexpr uint32_t kG0HsiDivShift = 11U;                             /* CR HSIDIV 13:11 */
constexpr kvr_addr kL4Csr = 0x94U;
constexpr uint32_t kL4MsiRgSel = 1U << 3;

constexpr uint32_t kHseTimeoutMs = 100U, kOscTimeoutMs = 2U, kSwitchTimeoutMs = 5000U;

/* PWR. */
constexpr kvr_addr kPwr = 0x40007000U;
constexpr kvr_addr kPwrCr1 = kPwr + 0x00U, kPwrCsr1 = kPwr + 0x04U, kPwrSr2 = kPwr + 0x14U;
constexpr uint32_t kPwrTimeoutMs = 1000U;

uint32_t Read(kvr_addr offset) { return MemRead32(kL.rcc + offset); }
void Write(kvr_addr offset, uint32_t v) { MemWrite32(kL.rcc + offset, v); }
void Modify(kvr_addr offset, uint32_t clear, uint32_t set) { Write(offset, (Read(offset) & ~clear) | set); }
void ModifyAt(kvr_addr addr, uint32_t clear, uint32_t set) { MemWrite32(addr, (MemRead32(addr) & ~clear) | set); }

/* Waits until (register & mask) == value; false after `limit_ms`. */
bool WaitFor(kvr_addr addr, uint32_t mask, uint32_t value, uint32_t limit_ms)
{
  const uint32_t start = HAL_GetTick();
  while ((MemRead32(addr) & mask) != value) {
    if ((uint32_t)(HAL_GetTick() - start) > limit_ms) {
      return false;
    }
  }
  return true;
}

/* A PLL request as register fields: the value, the fields it covers, and on F0/F3 the
 * pre-divider register. False for a factor the family cannot set. */
struct tPllFields {
  uint32_t value, mask;
  uint32_t cfgr2; /* PREDIV - 1, F0 and F3 with the HSE */
};

bool In(uint32_t v, uint32_t lo, uint32_t hi) { return (v >= lo) && (v <= hi); }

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
      if (hse && !In(p.PREDIV, 1U, f1 ? 2U : 16U)) {
        return false;
      }
      f->value = ((p.PLLMUL - 2U) << 18) | (hse ? (1U << 16) : 0U) | ((f1 && hse && (p.PREDIV == 2U)) ? (1U << 17) : 0U);
      f->mask = (0xFU << 18) | (1U << 16) | (f1 ? (1U << 17) : 0U) | ((kFamily == KVR_STM32_F0) ? (1U << 15) : 0U);
      f->cfgr2 = hse ? (p.PREDIV - 1U) : 0U;
      return true;
    }
    case tPll::kMnpq: {
      if (!In(p.PLLM, 2U, 63U) || !In(p.PLLN, 50U, 432U) || !In(p.PLLP, 2U, 8U) || ((p.PLLP % 2U) != 0U) ||
          !In(p.PLLQ, 2U, 15U) || ((p.PLLR != 0U) && !In(p.PLLR, 2U, 7U))) {
        return false;
      }
      f->value = p.PLLM | (p.PLLN << 6) | (((p.PLLP / 2U) - 1U) << 16) | (hse ? (1U << 22) : 0U) | (p.PLLQ << 24) |
                 (p.PLLR << 28);
      f->mask = 0x3FU | (0x1FFU << 6) | (0x3U << 16) | (1U << 22) | (0xFU << 24) | ((p.PLLR != 0U) ? (0x7U << 28) : 0U);
      return true;
    }
    case tPll::kL4: {
      const auto even = [](uint32_t d) { return In(d, 2U, 8U) && ((d % 2U) == 0U); };
      if (!In(p.PLLM, 1U, 8U) || !In(p.PLLN, 8U, 86U) || ((p.PLLP != 7U) && (p.PLLP != 17U)) || !even(p.PLLQ) ||
          !even(p.PLLR)) {
        return false;
      }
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
      f->value = (hse ? 3U : 2U) | ((p.PLLM - 1U) << 4) | (p.PLLN << 8) | ((p.PLLP - 1U) << 17) |
                 ((p.PLLQ - 1U) << 25) | (1U << 28) | ((p.PLLR - 1U) << 29);
      f->mask = 0x3U | (0x7U << 4) | (0x7FU << 8) | (0x1FU << 17) | (0x7U << 25) | (1U << 28) | (0x7U << 29);
      return true;
    }
  }
  return false;
}

kvr_addr PllReg(void) { return (kL.pll == tPll::kMulDiv) ? kL.cfgr : kL.pllcfgr; }

bool PllMatches(const tPllFields &f)
{
  if ((Read(PllReg()) & f.mask) != f.value) {
    return false;
  }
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

uint32_t SwsCode(void) { return (Read(kL.cfgr) >> kL.sws_shift) & kL.sw_mask; }

bool HseInUse(void)
{
  const uint32_t src = Stm32RccSysClkSource();
  return (src == RCC_SYSCLKSOURCE_HSE) || ((src == RCC_SYSCLKSOURCE_PLLCLK) && PllFromHse());
}

bool HsiInUse(void)
{
  const uint32_t src = Stm32RccSysClkSource();
  return (src == RCC_SYSCLKSOURCE_HSI) || ((src == RCC_SYSCLKSOURCE_PLLCLK) && !PllFromHse());
}

HAL_StatusTypeDef ConfigHse(uint32_t state)
{
  if (HseInUse()) {
    return (state == RCC_HSE_OFF) ? HAL_ERROR : HAL_OK;
  }
  /* The bypass bit may change only with the HSE off. */
  Modify(0U, kCrHseOn, 0U);
  if (!WaitFor(kL.rcc, kCrHseRdy, 0U, kHseTimeoutMs)) {
    return HAL_TIMEOUT;
  }
  Modify(0U, kCrHseByp, (state == RCC_HSE_BYPASS) ? kCrHseByp : 0U);
  if (state == RCC_HSE_OFF) {
    return HAL_OK;
  }
  Modify(0U, 0U, kCrHseOn);
  return WaitFor(kL.rcc, kCrHseRdy, kCrHseRdy, kHseTimeoutMs) ? HAL_OK : HAL_TIMEOUT;
}

void TrimHsi(uint32_t value)
{
  if (value == RCC_HSICALIBRATION_DEFAULT) {
    return;
  }
  if (kL.pll == tPll::kL4) {
    Modify(kIcscr, 0x1FU << 24, (value & 0x1FU) << 24);
  } else if (kL.pll == tPll::kG0) {
    Modify(kIcscr, 0x7FU << 8, (value & 0x7FU) << 8);
  } else {
    Modify(0U, kCrHsiTrimMask, (value << kCrHsiTrimShift) & kCrHsiTrimMask);
  }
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
  TrimHsi(trim);
  return HAL_OK;
}

HAL_StatusTypeDef ConfigPll(const RCC_PLLInitTypeDef &pll)
{
  tPllFields f{};
  if ((pll.PLLState == RCC_PLL_ON) && !EncodePll(pll, &f)) {
    return HAL_ERROR;
  }
  if (Stm32RccSysClkSource() == RCC_SYSCLKSOURCE_PLLCLK) {
    /* The running PLL drives the core: only a request equal to it passes. */
    return ((pll.PLLState == RCC_PLL_ON) && PllMatches(f)) ? HAL_OK : HAL_ERROR;
  }
  Modify(0U, kCrPllOn, 0U);
  if (!WaitFor(kL.rcc, kCrPllRdy, 0U, kOscTimeoutMs)) {
    return HAL_TIMEOUT;
  }
  if (pll.PLLState != RCC_PLL_ON) {
    return HAL_OK;
  }
  Modify(PllReg(), f.mask, f.value);
  if (kL.cfgr2 != 0U) {
    Modify(kL.cfgr2, 0xFU, f.cfgr2);
  }
  Modify(0U, 0U, kCrPllOn);
  return WaitFor(kL.rcc, kCrPllRdy, kCrPllRdy, kOscTimeoutMs) ? HAL_OK : HAL_TIMEOUT;
}

/* Bus divider fields from plain dividers; 0xFF for a divider the field cannot take. */
uint32_t HpreCode(uint32_t div)
{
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

uint32_t HpreDiv(uint32_t code) { return (code < 8U) ? 1U : ((code < 12U) ? (2U << (code - 8U)) : (64U << (code - 12U))); }
uint32_t PpreDiv(uint32_t code) { return (code < 4U) ? 1U : (2U << (code - 4U)); }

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

HAL_StatusTypeDef SetLatency(uint32_t latency)
{
  ModifyAt(kL.flash_acr, kL.latency_mask, latency);
  return ((MemRead32(kL.flash_acr) & kL.latency_mask) == latency) ? HAL_OK : HAL_ERROR;
}

uint32_t HsiHz(void)
{
  if (kL.pll == tPll::kG0) {
    return kL.hsi_hz >> ((Read(0U) >> kG0HsiDivShift) & 0x7U);
  }
  return kL.hsi_hz;
}

uint32_t MsiHz(void)
{
  constexpr uint32_t kRanges[12] = {100000U,  200000U,  400000U,  800000U,  1000000U,  2000000U,
                                    4000000U, 8000000U, 16000000U, 24000000U, 32000000U, 48000000U};
  const uint32_t range = ((Read(0U) & kL4MsiRgSel) != 0U) ? ((Read(0U) >> 4) & 0xFU) : ((Read(kL4Csr) >> 8) & 0xFU);
  return (range < 12U) ? kRanges[range] : 4000000U;
}

uint32_t PllInputHz(uint32_t src_field)
{
  switch (src_field) {
    case 1U: return MsiHz();
    case 3U: return HSE_VALUE;
    default: return HsiHz();
  }
}

uint32_t PllHz(void)
{
  const uint32_t v = Read(PllReg());
  switch (kL.pll) {
    case tPll::kMulDiv: {
      const uint32_t mul = (((v >> 18) & 0xFU) + 2U > 16U) ? 16U : (((v >> 18) & 0xFU) + 2U);
      uint32_t in = kL.hsi_hz / 2U;
      if ((v & (1U << 16)) != 0U) {
        const uint32_t prediv = (kL.cfgr2 != 0U) ? ((Read(kL.cfgr2) & 0xFU) + 1U) : (((v & (1U << 17)) != 0U) ? 2U : 1U);
        in = HSE_VALUE / prediv;
      }
      return in * mul;
    }
    case tPll::kMnpq: {
      const uint64_t in = ((v & (1U << 22)) != 0U) ? HSE_VALUE : kL.hsi_hz;
      const uint32_t m = v & 0x3FU, n = (v >> 6) & 0x1FFU, p = (((v >> 16) & 0x3U) + 1U) * 2U;
      return (m == 0U) ? 0U : (uint32_t)(in * n / m / p);
    }
    case tPll::kL4: {
      const uint64_t in = PllInputHz(v & 0x3U);
      const uint32_t m = ((v >> 4) & 0x7U) + 1U, n = (v >> 8) & 0x7FU, r = (((v >> 25) & 0x3U) + 1U) * 2U;
      return (uint32_t)(in * n / m / r);
    }
    case tPll::kG0: {
      const uint64_t in = ((v & 0x3U) == 3U) ? HSE_VALUE : kL.hsi_hz;
      const uint32_t m = ((v >> 4) & 0x7U) + 1U, n = (v >> 8) & 0x7FU, r = ((v >> 29) & 0x7U) + 1U;
      return (uint32_t)(in * n / m / r);
    }
  }
  return 0U;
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
  if ((clk == nullptr) || ((flash_latency & ~kL.latency_mask) != 0U)) {
    return HAL_ERROR;
  }
  const uint32_t hpre = HpreCode(clk->AHBCLKDivider);
  const uint32_t ppre1 = PpreCode(clk->APB1CLKDivider);
  const uint32_t ppre2 = PpreCode(clk->APB2CLKDivider);
  if ((((clk->ClockType & RCC_CLOCKTYPE_HCLK) != 0U) && (hpre == 0xFFU)) ||
      (((clk->ClockType & RCC_CLOCKTYPE_PCLK1) != 0U) && (ppre1 == 0xFFU)) ||
      (((clk->ClockType & RCC_CLOCKTYPE_PCLK2) != 0U) && (kL.ppre2_shift != 0U) && (ppre2 == 0xFFU))) {
    return HAL_ERROR;
  }
  const uint32_t latency_now = MemRead32(kL.flash_acr) & kL.latency_mask;
  if ((flash_latency > latency_now) && (SetLatency(flash_latency) != HAL_OK)) {
    return HAL_ERROR;
  }
  if ((clk->ClockType & RCC_CLOCKTYPE_HCLK) != 0U) {
    Modify(kL.cfgr, 0xFU << kL.hpre_shift, hpre << kL.hpre_shift);
  }
  if ((clk->ClockType & RCC_CLOCKTYPE_SYSCLK) != 0U) {
    if (!SourceReady(clk->SYSCLKSource)) {
      return HAL_ERROR;
    }
    const uint32_t code = SwCode(clk->SYSCLKSource);
    Modify(kL.cfgr, kL.sw_mask, code);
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
  SystemCoreClockUpdate();
  return HAL_InitTick(uwTickPrio);
}

HAL_StatusTypeDef HAL_RCCEx_PeriphCLKConfig(const RCC_PeriphCLKInitTypeDef *periph)
{
  if (periph == nullptr) {
    return HAL_ERROR;
  }
  if (((periph->PeriphClockSelection & RCC_PERIPHCLK_USART2) != 0U) && (kL.kernel_sel != 0U)) {
    const uint32_t shift = (kL.pll == tPll::kMulDiv) ? 16U : kL.usart2_sel_shift;
    Modify(kL.kernel_sel, 0x3U << shift, (periph->Usart2ClockSelection & 0x3U) << shift);
  }
  return HAL_OK;
}

HAL_StatusTypeDef HAL_PWREx_ControlVoltageScaling(uint32_t scale)
{
  if (scale != PWR_REGULATOR_VOLTAGE_SCALE1) {
    return HAL_ERROR;
  }
  switch (kFamily) {
    case KVR_STM32_F4: ModifyAt(kPwrCr1, 0U, 1U << 14); return HAL_OK;          /* VOS: scale 1 */
    case KVR_STM32_F7: ModifyAt(kPwrCr1, 0x3U << 14, 0x3U << 14); return HAL_OK; /* VOS 11: scale 1 */
    case KVR_STM32_L4:
    case KVR_STM32_G0:
      ModifyAt(kPwrCr1, 0x3U << 9, 0x1U << 9); /* VOS 01: range 1 */
      return WaitFor(kPwrSr2, 1U << 10, 0U, kPwrTimeoutMs) ? HAL_OK : HAL_TIMEOUT; /* VOSF */
    default: return HAL_OK; /* no regulator setting */
  }
}

HAL_StatusTypeDef HAL_PWREx_EnableOverDrive(void)
{
  if (kFamily != KVR_STM32_F7) {
    return HAL_ERROR;
  }
  constexpr uint32_t kOden = 1U << 16, kOdswen = 1U << 17; /* CR1 and, as ready flags, CSR1 */
  ModifyAt(kPwrCr1, 0U, kOden);
  if (!WaitFor(kPwrCsr1, kOden, kOden, kPwrTimeoutMs)) {
    return HAL_TIMEOUT;
  }
  ModifyAt(kPwrCr1, 0U, kOdswen);
  return WaitFor(kPwrCsr1, kOdswen, kOdswen, kPwrTimeoutMs) ? HAL_OK : HAL_TIMEOUT;
}

uint32_t HAL_RCC_GetSysClockFreq(void)
{
  const uint32_t sws = SwsCode();
  if (sws == kL.sw_pll) {
    return PllHz();
  }
  if (sws == kL.sw_hse) {
    return HSE_VALUE;
  }
  if ((kL.pll == tPll::kL4) && (sws == 0U)) {
    return MsiHz();
  }
  return HsiHz();
}

uint32_t HAL_RCC_GetHCLKFreq(void)
{
  return HAL_RCC_GetSysClockFreq() / HpreDiv((Read(kL.cfgr) >> kL.hpre_shift) & 0xFU);
}

uint32_t HAL_RCC_GetPCLK1Freq(void)
{
  return HAL_RCC_GetHCLKFreq() / PpreDiv((Read(kL.cfgr) >> kL.ppre1_shift) & 0x7U);
}

uint32_t HAL_RCC_GetPCLK2Freq(void)
{
  if (kL.ppre2_shift == 0U) {
    return HAL_RCC_GetPCLK1Freq();
  }
  return HAL_RCC_GetHCLKFreq() / PpreDiv((Read(kL.cfgr) >> kL.ppre2_shift) & 0x7U);
}

void SystemCoreClockUpdate(void)
{
  SystemCoreClock = HAL_RCC_GetHCLKFreq();
}

void Stm32ClockEnable(tStm32ClockGate gate)
{
  ModifyAt(gate.enr, 0U, gate.mask);
  (void)MemRead32(gate.enr);
}
