#include "reg_bxcan.h"

#include "reg_devices.h"

namespace host::stm32 {
namespace {
RegDevices<BxCanRegs> &Devices()
{
  static RegDevices<BxCanRegs> devices;
  return devices;
}

constexpr kvr_int32u kInrq = 1U << 0, kSleep = 1U << 1;
constexpr kvr_int32u kInak = 1U << 0, kSlak = 1U << 1;

kvr_int32u Tsr(const BxCanRegs &c)
{
  kvr_int32u tsr = 0U;
  kvr_int32u code = 3U;
  for (kvr_int32u m = 0; m < 3; m++) {
    if (!c.pending[m]) {
      tsr |= 1U << (26 + m);
      if (code == 3U) code = m;
    }
  }
  return tsr | ((code & 3U) << 24);
}

kvr_int32u ReadReg(BxCanRegs &c, kvr_addr off)
{
  switch (off) {
    case 0x000: return c.mcr;
    case 0x004: return c.msr;
    case 0x008: return Tsr(c);
    case 0x00C: return static_cast<kvr_int32u>(c.fifo0.size() > 3 ? 3 : c.fifo0.size());
    case 0x01C: return c.btr;
    case 0x200: return c.fmr;
    case 0x204: return c.fm1r;
    case 0x20C: return c.fs1r;
    case 0x214: return c.ffa1r;
    case 0x21C: return c.fa1r;
    default: break;
  }
  if (off >= 0x180 && off < 0x1B0) return c.mailbox[(off - 0x180) / 0x10][((off - 0x180) % 0x10) / 4];
  if (off >= 0x1B0 && off < 0x1C0) return c.fifo0.empty() ? 0U : c.fifo0.front()[(off - 0x1B0) / 4];
  if (off >= 0x240 && off < 0x240 + 28 * 8) return c.bank[(off - 0x240) / 8][((off - 0x240) % 8) / 4];
  return 0U;
}

void WriteReg(BxCanRegs &c, kvr_addr off, kvr_int32u v)
{
  switch (off) {
    case 0x000:
      c.mcr = v;
      if ((v & kSleep) == 0U) c.msr &= ~kSlak;
      else if ((v & kInrq) == 0U) c.msr |= kSlak;
      if ((v & kInrq) != 0U) c.msr |= kInak;
      else if (c.bus_idle) c.msr &= ~kInak;
      return;
    case 0x00C:
      if ((v & (1U << 5)) != 0U && !c.fifo0.empty()) c.fifo0.pop_front();
      return;
    case 0x01C:
      if ((c.msr & kInak) != 0U) c.btr = v;  // writable in initialisation mode only
      return;
    case 0x200: c.fmr = v; return;
    case 0x204: c.fm1r = v; return;
    case 0x20C: c.fs1r = v; return;
    case 0x214: c.ffa1r = v; return;
    case 0x21C: c.fa1r = v; return;
    default: break;
  }
  if (off >= 0x180 && off < 0x1B0) {
    const kvr_int32u m = (off - 0x180) / 0x10;
    const kvr_int32u word = ((off - 0x180) % 0x10) / 4;
    if (word == 0U && (v & 1U) != 0U) {
      // TXRQ: another node acknowledges at once (outside initialisation).
      c.mailbox[m][0] = v & ~1U;
      if ((c.msr & kInak) == 0U) {
        c.sent.push_back(c.mailbox[m]);
      } else {
        c.pending[m] = true;
      }
      return;
    }
    c.mailbox[m][word] = v;
    return;
  }
  if (off >= 0x240 && off < 0x240 + 28 * 8) {
    // Bank registers change only while the filters are in initialisation or the bank is off.
    const kvr_int32u n = (off - 0x240) / 8;
    if ((c.fmr & 1U) != 0U || (c.fa1r & (1U << n)) == 0U) c.bank[n][((off - 0x240) % 8) / 4] = v;
  }
}
}  // namespace

BxCanRegs &InstallBxCanRegs(kvr_addr base) { return Devices().Install(base, "bxCAN", ReadReg, WriteReg); }
void ResetBxCanRegs() { Devices().Reset(); }

}  // namespace host::stm32
