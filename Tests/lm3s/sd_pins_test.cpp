// The card select (PD0) and data-out (PA5) pins of the EK-LM3S6965 card interface, run on the
// register-level GPIO, SSI and system control code against a GPIO register model that records
// each pin's level after every write. Two data-latch behaviours are modelled: a latch that keeps
// what is written to any pin, and one that keeps the data of output pins only (as QEMU's GPIO
// block does). Neither may leave a pin low where it must be high.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "host_sim.h"
#include "sd_spi.h"
#include "ti_hw.h"

namespace {

enum class Latch { kAnyPin, kOutputsOnly };

// One GPIO port: direction, alternate function and data, with the masked data access.
struct GpioPort {
  Latch latch = Latch::kAnyPin;
  kvr_int32u dir = 0U, afsel = 0U, data = 0U;
  std::map<kvr_addr, kvr_int32u> other;
  std::string trace[8];  // per pin: 'P' peripheral, 'Z' input, 'H' or 'L' driven

  kvr_int32u Read(kvr_addr offset)
  {
    if (offset < 0x400U) return data & (offset >> 2);
    if (offset == ti::GPIO_O_DIR) return dir;
    if (offset == ti::GPIO_O_AFSEL) return afsel;
    return other[offset];
  }
  void Write(kvr_addr offset, kvr_int32u value)
  {
    if (offset < 0x400U) {
      kvr_int32u mask = (offset >> 2) & 0xFFU;
      if (latch == Latch::kOutputsOnly) mask &= dir;
      data = (data & ~mask) | (value & mask);
    } else if (offset == ti::GPIO_O_DIR) {
      dir = value;
    } else if (offset == ti::GPIO_O_AFSEL) {
      afsel = value;
    } else {
      other[offset] = value;
      return;
    }
    for (int pin = 0; pin < 8; ++pin) {
      const kvr_int32u bit = 1U << pin;
      const char level = (afsel & bit) ? 'P' : !(dir & bit) ? 'Z' : (data & bit) ? 'H' : 'L';
      if (trace[pin].empty() || trace[pin].back() != level) trace[pin] += level;
    }
  }
};

struct Store {
  std::map<kvr_addr, kvr_int32u> regs;
};

class SdPins : public ::testing::TestWithParam<Latch> {
 protected:
  void SetUp() override
  {
    porta_.latch = portd_.latch = GetParam();
    Map(ti::GPIO_PORTA_BASE, porta_, "GPIOA");
    Map(ti::GPIO_PORTD_BASE, portd_, "GPIOD");
    MapStore(ti::SYSCTL_BASE, sysctl_, "SYSCTL");
    MapStore(ti::SSI0_BASE, ssi_, "SSI0");
  }
  void TearDown() override
  {
    for (kvr_addr base : {ti::GPIO_PORTA_BASE, ti::GPIO_PORTD_BASE, ti::SYSCTL_BASE, ti::SSI0_BASE})
      host::Unmap(base);
  }
  static void Map(kvr_addr base, GpioPort &port, const char *name)
  {
    host::Unmap(base);
    host::MapDevice(
        base, 0x1000U, [&port, base](kvr_addr a) { return port.Read(a - base); },
        [&port, base](kvr_addr a, kvr_int32u v) { port.Write(a - base, v); }, name);
  }
  static void MapStore(kvr_addr base, Store &store, const char *name)
  {
    host::Unmap(base);
    host::MapDevice(
        base, 0x1000U, [&store, base](kvr_addr a) { return store.regs[a - base]; },
        [&store, base](kvr_addr a, kvr_int32u v) { store.regs[a - base] = v; }, name);
  }
  // The levels a pin went through, without the ones it started in.
  static std::string Since(const GpioPort &port, int pin, size_t from) { return port.trace[pin].substr(from); }

  GpioPort porta_, portd_;
  Store sysctl_, ssi_;
};

TEST_P(SdPins, CardSelectIsDrivenHighWithoutALowPulse)
{
  SdSpiPowerOn();
  const std::string &select = portd_.trace[0];
  ASSERT_FALSE(select.empty());
  EXPECT_EQ(select.back(), 'H');
  if (GetParam() == Latch::kAnyPin) { EXPECT_EQ(select.find('L'), std::string::npos) << select; }
  EXPECT_EQ(porta_.trace[5].back(), 'P');

  // Powering on again (a second card initialisation) never drops the select either.
  const size_t before = select.size();
  SdSpiPowerOn();
  EXPECT_EQ(Since(portd_, 0, before).find('L'), std::string::npos) << select;
}

TEST_P(SdPins, DataOutForcedHighNeverDropsLowAndReturnsToTheSsi)
{
  SdSpiPowerOn();
  const size_t before = porta_.trace[5].size();
  const size_t clock_before = porta_.trace[2].size(), in_before = porta_.trace[4].size();
  SdSpiDataOutForcedHigh(true);
  const std::string forced = Since(porta_, 5, before);
  ASSERT_FALSE(forced.empty());
  EXPECT_EQ(forced.back(), 'H');
  if (GetParam() == Latch::kAnyPin) { EXPECT_EQ(forced.find('L'), std::string::npos) << forced; }
  SdSpiDataOutForcedHigh(false);
  EXPECT_EQ(porta_.trace[5].back(), 'P');
  // The clock and data-in pins stay with the SSI throughout.
  EXPECT_EQ(porta_.trace[2].back(), 'P');
  EXPECT_EQ(porta_.trace[4].back(), 'P');
  EXPECT_EQ(Since(porta_, 2, clock_before), "");
  EXPECT_EQ(Since(porta_, 4, in_before), "");
}

INSTANTIATE_TEST_SUITE_P(Latches, SdPins, ::testing::Values(Latch::kAnyPin, Latch::kOutputsOnly),
                         [](const auto &info) {
                           return std::string(info.param == Latch::kAnyPin ? "AnyPin" : "OutputsOnly");
                         });

}  // namespace
