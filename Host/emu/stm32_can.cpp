#include "stm32_can.h"

#include "stm32_hal_can.h"

namespace emu {

namespace s = ::stm32;

Stm32Can::Stm32Can(kvr_int32u filter_banks, kvr_addr controller)
    : filter_banks_(filter_banks), used_(controller == CAN2_BASE ? 1U : 0U)
{
  Reset();
}

bool Stm32Can::Open(const std::string &port, std::string *error)
{
  link_ = std::make_unique<host::CanUdpLink>();
  if (!link_->Open(port, error)) {
    link_.reset();
    return false;
  }
  Reset();
  return true;
}

void Stm32Can::Trace(std::FILE *trace, std::function<std::uint64_t()> cycles)
{
  trace_ = trace;
  cycles_ = std::move(cycles);
  Reset();
}

void Stm32Can::AddDevices(std::vector<host::DeviceMapping> *d)
{
  d->push_back({CAN1_BASE, 0x400U, &regs_[0], "CAN1"});
  if (filter_banks_ == s::CAN_FILTER_BANKS_DUAL) d->push_back({CAN2_BASE, 0x400U, &regs_[1], "CAN2"});
}

void Stm32Can::Reset()
{
  Reset(CAN1_BASE);
  Reset(CAN2_BASE);
}

void Stm32Can::Reset(kvr_addr base)
{
  const std::size_t n = base == CAN2_BASE ? 1U : 0U;
  host::stm32::BxCanRegs &c = regs_[n];
  c = host::stm32::BxCanRegs{};
  c.base = base;
  c.filters = &regs_[0];  // CAN1's, which also serve CAN2
  c.filter_banks = filter_banks_;
  if (n != used_ || link_ == nullptr) return;
  host::stm32::ConnectBxCan(c, link_.get());
  if (trace_ == nullptr) return;
  c.bus_in = [this, in = c.bus_in](host::CanUdpFrame *f) {
    if (!in(f)) return false;
    Record("canrx", *f);
    return true;
  };
  c.bus_out = [this, out = c.bus_out](const host::CanUdpFrame &f) {
    Record("cantx", f);
    out(f);
  };
}

void Stm32Can::Record(const char *kind, const host::CanUdpFrame &f)
{
  std::fprintf(trace_, "%s %llu %X ", kind, static_cast<unsigned long long>(cycles_()),
               f.ext ? (f.id | host::kCanEffFlag) : f.id);
  if (f.dlc == 0U || f.rtr) std::fputc('-', trace_);
  for (unsigned i = 0U; i < f.dlc && !f.rtr; ++i) std::fprintf(trace_, "%02X", f.data[i]);
  std::fputc('\n', trace_);
}

}  // namespace emu
