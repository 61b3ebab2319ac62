#include "test_clock.h"

#include "host_sim.h"
#include "Common/systick_timer.h"

namespace test_clock {
namespace {
kvr_int32u advance_ms;

template <typename F>
auto WithoutAdvance(F f)
{
  host::AdvancePerSysTickRead(0U);
  const auto v = f();
  host::AdvancePerSysTickRead(advance_ms * 1000U);
  return v;
}
}  // namespace

void Start(kvr_int32u advance_per_read_ms)
{
  host::SetCoreClockHz(BOOT_CPU_SYSTEM_SPEED_KHZ * 1000U);
  AdvancePerRead(0U);
  systick_timer::Start();
  AdvancePerRead(advance_per_read_ms);
}

void AdvancePerRead(kvr_int32u ms)
{
  advance_ms = ms;
  host::AdvancePerSysTickRead(ms * 1000U);
}

void Pass(kvr_int32u ms)
{
  for (kvr_int32u i = 0U; i < ms; i++) {
    host::AdvanceMs(1U);
    (void)Now();
  }
}

void Set(kvr_int32u ms)
{
  (void)Now();  // a wrap already due is counted first
  systick_timer::millisecond_counter = ms;
}

kvr_int32u Now()
{
  return WithoutAdvance([] { return systick_timer::Get(); });
}

bool Running()
{
  // A wrap the look reports is counted, as the timer's own poll would.
  return WithoutAdvance([] {
    systick_timer::Update();
    return (cm::Reg(cm::SYST_CSR) & cm::SYST_CSR_ENABLE) != 0U;
  });
}

}  // namespace test_clock
