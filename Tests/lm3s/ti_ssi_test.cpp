// The SSI bit-rate divisors of the register-level driver, against a register store at SSI0:
// for every system clock a TI board runs at and both SD card rates, the serial clock never
// exceeds the rate asked for and is the fastest one that does not.
#include <gtest/gtest.h>

#include <map>

#include "host_sim.h"
#include "ti_hw.h"
#include "ti_ssi.h"

namespace {

struct SsiRegisters {
  std::map<kvr_addr, kvr_int32u> regs;
};

class TiSsi : public ::testing::Test {
 protected:
  void SetUp() override
  {
    host::Unmap(ti::SSI0_BASE);
    host::MapDevice(
        ti::SSI0_BASE, 0x1000U, [this](kvr_addr a) { return ssi_.regs[a - ti::SSI0_BASE]; },
        [this](kvr_addr a, kvr_int32u v) { ssi_.regs[a - ti::SSI0_BASE] = v; }, "SSI0");
  }
  void TearDown() override { host::Unmap(ti::SSI0_BASE); }

  // The serial clock the registers give at `clock_hz`.
  double RateHz(kvr_int32u clock_hz)
  {
    const kvr_int32u cpsr = ssi_.regs[ti::SSI_O_CPSR];
    const kvr_int32u scr = (ssi_.regs[ti::SSI_O_CR0] >> ti::SSI_CR0_SCR_SHIFT) & 0xFFU;
    EXPECT_EQ(cpsr % 2U, 0U);
    EXPECT_GE(cpsr, 2U);
    EXPECT_LE(cpsr, 254U);
    return static_cast<double>(clock_hz) / (cpsr * (1U + scr));
  }

  SsiRegisters ssi_;
};

TEST_F(TiSsi, SerialClockNeverAboveTheAskedRate)
{
  // System clocks of the TI boards (50 MHz) and the clocks the chips run at before or
  // without the PLL; the identification rate and the fast rate of the SD card layer.
  for (kvr_int32u clock_hz : {50000000U, 80000000U, 16000000U, 8000000U, 6000000U}) {
    const kvr_int32u fast = clock_hz / 2U < 12500000U ? clock_hz / 2U : 12500000U;
    for (kvr_int32u rate : {400000U, fast}) {
      SCOPED_TRACE(testing::Message() << clock_hz << " Hz system clock, " << rate << " Hz asked");
      SSIConfigSetExpClk(ti::SSI0_BASE, clock_hz, SSI_FRF_MOTO_MODE_0, SSI_MODE_MASTER, rate, 8U);
      const double got = RateHz(clock_hz);
      EXPECT_LE(got, rate);
      // One step of the serial clock rate register faster would exceed it.
      const kvr_int32u cpsr = ssi_.regs[ti::SSI_O_CPSR];
      const kvr_int32u scr = (ssi_.regs[ti::SSI_O_CR0] >> ti::SSI_CR0_SCR_SHIFT) & 0xFFU;
      if (scr > 0U) { EXPECT_GT(static_cast<double>(clock_hz) / (cpsr * scr), rate); }
      EXPECT_EQ(ssi_.regs[ti::SSI_O_CR0] & 0xFU, 7U);  // 8-bit frames
    }
  }
}

TEST_F(TiSsi, SlowRateAtFiftyMegahertzIsBelowFourHundredKilohertz)
{
  // The divisor 125 is odd: rounded down it gave 2 * 62 and 403 kHz.
  SSIConfigSetExpClk(ti::SSI0_BASE, 50000000U, SSI_FRF_MOTO_MODE_0, SSI_MODE_MASTER, 400000U, 8U);
  EXPECT_EQ(ssi_.regs[ti::SSI_O_CPSR], 2U);
  EXPECT_EQ((ssi_.regs[ti::SSI_O_CR0] >> ti::SSI_CR0_SCR_SHIFT) & 0xFFU, 62U);
  EXPECT_NEAR(RateHz(50000000U), 396825.4, 0.1);
}

}  // namespace
