#include "reg_usart.h"

#include "reg_devices.h"

namespace host::stm32 {
namespace {
RegDevices<UsartRegs> &Devices()
{
  static RegDevices<UsartRegs> devices;
  return devices;
}

constexpr kvr_int32u kRxne = 1U << 5, kTc = 1U << 6, kTxe = 1U << 7;
constexpr kvr_int32u kTe = 1U << 3;

struct Offsets {
  kvr_addr cr1, cr2, cr3, brr, status, rdr, tdr;
};
Offsets Of(const UsartRegs &u)
{
  return u.older_layout ? Offsets{0x0C, 0x10, 0x14, 0x08, 0x00, 0x04, 0x04} : Offsets{0x00, 0x04, 0x08, 0x0C, 0x1C, 0x24, 0x28};
}

kvr_int32u ReadReg(UsartRegs &u, kvr_addr off)
{
  const Offsets o = Of(u);
  if (off == o.status) return kTxe | kTc | (u.rx.empty() ? 0U : kRxne);
  if (off == o.rdr) {
    if (u.rx.empty()) return 0U;
    const kvr_int8u c = u.rx.front();
    u.rx.pop_front();
    return c;
  }
  if (off == o.cr1) return u.cr1;
  if (off == o.cr2) return u.cr2;
  if (off == o.cr3) return u.cr3;
  if (off == o.brr) return u.brr;
  if (!u.older_layout && off == 0x2CU) return u.presc;
  return 0U;
}

void WriteReg(UsartRegs &u, kvr_addr off, kvr_int32u v)
{
  const Offsets o = Of(u);
  if (off == o.tdr) {
    if (u.Enabled() && (u.cr1 & kTe) != 0U) {
      u.tx.push_back(static_cast<kvr_int8u>(v));
    } else {
      u.lost_writes++;
    }
    return;
  }
  if (off == o.cr1) u.cr1 = v;
  if (off == o.cr2) u.cr2 = v;
  if (off == o.cr3) u.cr3 = v;
  if (off == o.brr) u.brr = v;
  if (!u.older_layout && off == 0x2CU) u.presc = v;
}
}  // namespace

bool UsartRegs::Enabled() const { return (cr1 & (older_layout ? (1U << 13) : 1U)) != 0U; }

UsartRegs &InstallUsartRegs(kvr_addr base, bool older_layout)
{
  UsartRegs &u = Devices().Install(base, "USART", ReadReg, WriteReg);
  u.older_layout = older_layout;
  return u;
}
void ResetUsartRegs() { Devices().Reset(); }

}  // namespace host::stm32
