/*
 * Answers register reads and writes of bxCAN controllers by offset, keeping mode, mailbox, FIFO
 * and filter state behind them. A transmit request, a write to MCR or an arriving acknowledger
 * runs the bus, which empties the pending mailboxes it can. In the other direction BusFrame turns
 * a frame into register words, finds the best filter and queues the words until the driver
 * releases them. The models live in one table by base address, where a controller without a filter
 * pointer looks up CAN1.
 */
#include "reg_bxcan.h"

#include <tuple>

#include "kvr_byte_order.h"
#include "reg_devices.h"
#include "stm32_hal_can.h"

namespace host::stm32 {
namespace {
using namespace ::stm32;

RegDevices<BxCanRegs> &Devices()
{
  static RegDevices<BxCanRegs> devices;
  return devices;
}

kvr_int32u Bit(kvr_int32u word, kvr_int32u n) { return (word >> n) & 1U; }

// ---- filters ----

// The banks of controller `c` in the filter registers of `f` (CAN1).
void BanksOf(const BxCanRegs &c, const BxCanRegs &f, kvr_int32u *first, kvr_int32u *end)
{
  *first = 0U;
  *end = f.filter_banks;
  // With CAN2SB at 14, CAN1 searches banks 0 to 13 and CAN2 14 to 27; `end` is exclusive. A single
  // controller keeps them all.
  if (f.filter_banks == CAN_FILTER_BANKS_DUAL) {
    const kvr_int32u start = (f.fmr & CAN_FMR_CAN2SB) >> CAN_FMR_CAN2SB_SHIFT;
    if (c.base == CAN2_BASE) {
      *first = start;
    } else {
      *end = start;
    }
  }
}

// Filter numbers a bank takes: one per identifier or identifier-and-mask pair.
kvr_int32u NumbersOf(bool scale32, bool list) { return scale32 ? (list ? 2U : 1U) : (list ? 4U : 2U); }

// The identifier word in the 16-bit filter layout: STID, RTR, IDE, EXID 17:15.
kvr_int32u Id16(kvr_int32u rir)
{
  // Standard identifier 0x123 arrives as 0x24600000 and becomes 0x2460, its 11 bits on top.
  return ((rir >> 16) & 0xFFE0U) | ((rir & CAN_TIR_RTR) << 3) | ((rir & CAN_TIR_IDE) << 1) | ((rir >> 18) & 7U);
}

// Which filter of a bank lets the identifier word in, or -1.
int MatchInBank(kvr_int32u rir, const std::array<kvr_int32u, 2> &fr, bool scale32, bool list)
{
  if (scale32) {
    const kvr_int32u id = rir & ~1U;
    if (!list) return (((id ^ fr[0]) & fr[1] & ~1U) == 0U) ? 0 : -1;
    if (id == (fr[0] & ~1U)) return 0;
    return (id == (fr[1] & ~1U)) ? 1 : -1;
  }
  const kvr_int32u v = Id16(rir);
  // The lower half of each register comes first, which fixes the numbers 0 to 3 in list mode; in
  // mask mode the lower half is the identifier and the upper its mask. A register of 0xFFE02460
  // thus accepts standard identifier 0x123.
  const kvr_int32u half[4] = {fr[0] & 0xFFFFU, fr[0] >> 16, fr[1] & 0xFFFFU, fr[1] >> 16};
  if (list) {
    for (int i = 0; i < 4; i++) {
      if (v == half[i]) return i;
    }
    return -1;
  }
  if (((v ^ half[0]) & half[1]) == 0U) return 0;
  return (((v ^ half[2]) & half[3]) == 0U) ? 1 : -1;
}

// ---- transmission ----

// Sends what the bus takes in normal mode: every pending frame when a node acknowledges;
// without one, a controller without retransmission gives each frame up after one attempt.
void RunBus(BxCanRegs &c)
{
  // Outside normal mode requests stay pending; WriteMcr runs the bus again once the mode changes.
  if (!c.Started()) return;
  for (kvr_int32u m = 0; m < CAN_TX_MAILBOXES; m++) {
    if (!c.pending[m]) continue;
    const kvr_int32u shift = CAN_TSR_MAILBOX_SHIFT * m;
    if (c.ack) {
      const CanFrame f = FrameOf(c.mailbox[m]);
      c.sent.push_back(f);
      // Emptied and flagged before `bus_out` runs, so a callback that reads the registers sees the
      // transmission completed.
      c.pending[m] = false;
      c.tsr_flags |= (CAN_TSR_RQCP0 | CAN_TSR_TXOK0) << shift;
      if (c.bus_out) c.bus_out(f);
    } else if ((c.mcr & CAN_MCR_NART) != 0U) {
      c.failed.push_back(FrameOf(c.mailbox[m]));
      c.pending[m] = false;
      c.tsr_flags |= (CAN_TSR_RQCP0 | CAN_TSR_TERR0) << shift;
    }
  }
}

kvr_int32u Tsr(const BxCanRegs &c)
{
  kvr_int32u tsr = c.tsr_flags;
  // Code 3 remains when no mailbox is empty. With only mailbox 0 pending, the empty bits of 1 and
  // 2 are set and the code is 1.
  kvr_int32u code = 3U;
  for (kvr_int32u m = 0; m < CAN_TX_MAILBOXES; m++) {
    if (!c.pending[m]) {
      tsr |= CAN_TSR_TME0 << m;
      if (code == 3U) code = m;
    }
  }
  return tsr | ((code << CAN_TSR_CODE_SHIFT) & CAN_TSR_CODE);
}

kvr_int32u Rfr(BxCanRegs &c, kvr_int32u n)
{
  CanFrame outside;
  // Reading has a side effect: an empty FIFO 0 takes one frame from outside before the count is
  // made. The filters may refuse it or send it to FIFO 1, so the count can still be 0.
  if (n == 0U && c.fifo[0].empty() && c.bus_in && c.bus_in(&outside)) c.BusFrame(outside);
  const auto held = static_cast<kvr_int32u>(c.fifo[n].size());
  return held | ((held == CAN_RX_FIFO_DEPTH) ? CAN_RFR_FULL : 0U) | c.rfr_flags[n];
}

void WriteRfr(BxCanRegs &c, kvr_int32u n, kvr_int32u v)
{
  // Writing 1 clears the overrun flag; releasing frames alone leaves it set.
  if ((v & CAN_RFR_FOVR) != 0U) c.rfr_flags[n] &= ~CAN_RFR_FOVR;
  if ((v & CAN_RFR_RFOM) != 0U && !c.fifo[n].empty()) c.fifo[n].pop_front();
}

void WriteMcr(BxCanRegs &c, kvr_int32u v)
{
  c.mcr = v;
  // With both SLEEP and INRQ set, the sleep acknowledge keeps its value and only initialisation is
  // acknowledged.
  if ((v & CAN_MCR_SLEEP) == 0U) {
    c.msr &= ~CAN_MSR_SLAK;
  } else if ((v & CAN_MCR_INRQ) == 0U) {
    c.msr |= CAN_MSR_SLAK;
  }
  if ((v & CAN_MCR_INRQ) != 0U) {
    c.msr |= CAN_MSR_INAK;
  } else if (c.bus_idle) {
    // On a busy bus INAK stays set, and the next MCR write without INRQ tries again.
    c.msr &= ~CAN_MSR_INAK;
  }
  RunBus(c);
}

void WriteMailbox(BxCanRegs &c, kvr_int32u m, kvr_int32u word, kvr_int32u v)
{
  if (c.pending[m]) return;  // a mailbox that is not empty is write-protected
  if (word == 0U && (v & CAN_TIR_TXRQ) != 0U) {
    c.mailbox[m][0] = v & ~CAN_TIR_TXRQ;
    c.pending[m] = true;
    // Old results go before RunBus, which may set new ones at once. The request bit starts the
    // transmission, so the driver has to write the length and data words first.
    c.tsr_flags &= ~(0xFFU << (CAN_TSR_MAILBOX_SHIFT * m));
    RunBus(c);
    return;
  }
  c.mailbox[m][word] = v;
}

constexpr kvr_addr kMailboxesEnd = CAN_TX_MAILBOX + CAN_TX_MAILBOXES * CAN_MAILBOX_SIZE;
constexpr kvr_addr kFifosEnd = CAN_RX_FIFO + 2U * CAN_MAILBOX_SIZE;
constexpr kvr_addr kBanksEnd = CAN_FILTER_BANK + CAN_FILTER_BANKS_DUAL * CAN_FILTER_BANK_SIZE;

kvr_int32u ReadReg(BxCanRegs &c, kvr_addr off)
{
  switch (off) {
    case CAN_MCR: return c.mcr;
    case CAN_MSR: return c.msr;
    case CAN_TSR: return Tsr(c);
    case CAN_RF0R: return Rfr(c, 0U);
    case CAN_RF1R: return Rfr(c, 1U);
    case CAN_BTR: return c.btr;
    case CAN_FMR: return c.fmr;
    case CAN_FM1R: return c.fm1r;
    case CAN_FS1R: return c.fs1r;
    case CAN_FFA1R: return c.ffa1r;
    case CAN_FA1R: return c.fa1r;
    default: break;
  }
  if (off >= CAN_TX_MAILBOX && off < kMailboxesEnd) {
    // The quotient picks the mailbox and the remainder the word: 0x14 past the start is mailbox 1,
    // word 1.
    return c.mailbox[(off - CAN_TX_MAILBOX) / CAN_MAILBOX_SIZE][((off - CAN_TX_MAILBOX) % CAN_MAILBOX_SIZE) / 4U];
  }
  if (off >= CAN_RX_FIFO && off < kFifosEnd) {
    const auto &fifo = c.fifo[(off - CAN_RX_FIFO) / CAN_MAILBOX_SIZE];
    // Shows the oldest frame without removing it; a write of RFOM releases it.
    return fifo.empty() ? 0U : fifo.front()[((off - CAN_RX_FIFO) % CAN_MAILBOX_SIZE) / 4U];
  }
  if (off >= CAN_FILTER_BANK && off < kBanksEnd) {
    return c.bank[(off - CAN_FILTER_BANK) / CAN_FILTER_BANK_SIZE][((off - CAN_FILTER_BANK) % CAN_FILTER_BANK_SIZE) / 4U];
  }
  return 0U;
}

void WriteReg(BxCanRegs &c, kvr_addr off, kvr_int32u v)
{
  switch (off) {
    case CAN_MCR: WriteMcr(c, v); return;
    case CAN_TSR:
      for (kvr_int32u m = 0; m < CAN_TX_MAILBOXES; m++) {
        const kvr_int32u shift = CAN_TSR_MAILBOX_SHIFT * m;
        if ((v & (CAN_TSR_RQCP0 << shift)) != 0U) c.tsr_flags &= ~(0xFFU << shift);  // clears TXOK, TERR too
      }
      return;
    case CAN_RF0R: WriteRfr(c, 0U, v); return;
    case CAN_RF1R: WriteRfr(c, 1U, v); return;
    case CAN_BTR:
      if ((c.msr & CAN_MSR_INAK) != 0U) c.btr = v;  // writable in initialisation mode only
      return;
    case CAN_FMR: c.fmr = v; return;
    case CAN_FM1R: c.fm1r = v; return;
    case CAN_FS1R: c.fs1r = v; return;
    case CAN_FFA1R: c.ffa1r = v; return;
    case CAN_FA1R: c.fa1r = v; return;
    default: break;
  }
  if (off >= CAN_TX_MAILBOX && off < kMailboxesEnd) {
    WriteMailbox(c, (off - CAN_TX_MAILBOX) / CAN_MAILBOX_SIZE, ((off - CAN_TX_MAILBOX) % CAN_MAILBOX_SIZE) / 4U, v);
    return;
  }
  if (off >= CAN_FILTER_BANK && off < kBanksEnd) {
    // Bank registers change only while the filters are in initialisation or the bank is off.
    const kvr_int32u n = (off - CAN_FILTER_BANK) / CAN_FILTER_BANK_SIZE;
    if ((c.fmr & CAN_FMR_FINIT) != 0U || Bit(c.fa1r, n) == 0U) {
      c.bank[n][((off - CAN_FILTER_BANK) % CAN_FILTER_BANK_SIZE) / 4U] = v;
    }
  }
}
}  // namespace

CanWords WordsOf(const CanFrame &f)
{
  CanWords w{};
  w[0] = f.ext ? (((f.id & CAN_EXID_MAX) << CAN_TIR_EXID_SHIFT) | CAN_TIR_IDE)
               : ((f.id & CAN_STID_MAX) << CAN_TIR_STID_SHIFT);
  if (f.rtr) w[0] |= CAN_TIR_RTR;
  w[1] = f.dlc & CAN_TDTR_DLC;
  w[2] = LeGet32(&f.data[0]);
  w[3] = LeGet32(&f.data[4]);
  return w;
}

CanFrame FrameOf(const CanWords &w)
{
  CanFrame f;
  f.ext = (w[0] & CAN_TIR_IDE) != 0U;
  f.id = f.ext ? (w[0] >> CAN_TIR_EXID_SHIFT) : (w[0] >> CAN_TIR_STID_SHIFT);
  f.rtr = (w[0] & CAN_TIR_RTR) != 0U;
  f.dlc = static_cast<kvr_int8u>(w[1] & CAN_TDTR_DLC);
  LePut32(&f.data[0], w[2]);
  LePut32(&f.data[4], w[3]);
  return f;
}

kvr_int32u BxCanRegs::Read(kvr_addr offset) { return ReadReg(*this, offset); }
void BxCanRegs::Write(kvr_addr offset, kvr_int32u value) { WriteReg(*this, offset, value); }

// A model fresh from reset is asleep, so it takes no frames until MCR is written.
bool BxCanRegs::Started() const { return (msr & (CAN_MSR_INAK | CAN_MSR_SLAK)) == 0U; }

void BxCanRegs::BusFrame(const CanFrame &frame)
{
  const BxCanRegs *f = filters != nullptr ? filters : Devices().Find(CAN1_BASE);
  // Filter initialisation on the shared registers stops reception for both controllers.
  if (!Started() || f == nullptr || (f->fmr & CAN_FMR_FINIT) != 0U) return;
  kvr_int32u first = 0U, end = 0U;
  BanksOf(*this, *f, &first, &end);
  const CanWords words = WordsOf(frame);
  // The manual's priority: 32-bit before 16-bit, list before mask, then the filter number.
  std::tuple<int, kvr_int32u, int> best{99, 0U, 0};
  kvr_int32u best_fifo = 0U, best_fmi = 0U;
  std::array<kvr_int32u, 2> number{};  // filter numbers per FIFO so far
  for (kvr_int32u n = first; n < end; n++) {
    const bool scale32 = Bit(f->fs1r, n) != 0U;
    const bool list = Bit(f->fm1r, n) != 0U;
    const kvr_int32u fifo = Bit(f->ffa1r, n);
    const kvr_int32u base_number = number[fifo];
    // Counted before the activity test, since inactive banks take numbers too. A 16-bit list bank
    // 0 followed by a 32-bit mask bank 1 on the same FIFO gives the latter number 4.
    number[fifo] += NumbersOf(scale32, list);
    if (Bit(f->fa1r, n) == 0U) continue;
    const int sub = MatchInBank(words[0], f->bank[n], scale32, list);
    if (sub < 0) continue;
    // The first element is 0 for 32-bit list, 1 for 32-bit mask, 2 for 16-bit list and 3 for
    // 16-bit mask; the smallest rank wins, ties going to the lower bank and then the lower filter.
    const std::tuple<int, kvr_int32u, int> rank{(scale32 ? 0 : 2) + (list ? 0 : 1), n, sub};
    if (rank < best) {
      best = rank;
      best_fifo = fifo;
      best_fmi = base_number + static_cast<kvr_int32u>(sub);
    }
  }
  if (std::get<0>(best) == 99) return;
  CanWords in = words;
  in[1] |= (best_fmi << CAN_RDTR_FMI_SHIFT) & CAN_RDTR_FMI;
  PushFifo(best_fifo, in);
}

void BxCanRegs::PushFifo(kvr_int32u n, const CanWords &words)
{
  auto &q = fifo[n];
  if (q.size() == CAN_RX_FIFO_DEPTH) {
    rfr_flags[n] |= CAN_RFR_FOVR;
    fifo_overruns++;
    // Locked: the new frame is lost; not locked: it replaces the last one held.
    if ((mcr & CAN_MCR_RFLM) == 0U) q.back() = words;
    return;
  }
  q.push_back(words);
}

void BxCanRegs::AckArrives()
{
  // Set before RunBus, which reads it; outside normal mode the frames still wait.
  ack = true;
  RunBus(*this);
}

BxCanRegs &InstallBxCanRegs(kvr_addr base, kvr_int32u filter_banks)
{
  BxCanRegs &c = Devices().Install(base, "bxCAN");
  c.base = base;
  c.filter_banks = filter_banks;
  return c;
}

BxCanRegs &BxCan(kvr_addr base) { return Devices().At(base); }

void ConnectBxCan(kvr_addr base, CanUdpLink *link) { ConnectBxCan(BxCan(base), link); }

void ConnectBxCan(BxCanRegs &c, CanUdpLink *link)
{
  // The link is asked from Rfr, when the driver reads the status of an empty FIFO 0.
  c.bus_in = [link](CanFrame *f) { return link->Receive(f); };
  c.bus_out = [link](const CanFrame &f) { link->Send(f); };
}

void ResetBxCanRegs() { Devices().Reset(); }

}  // namespace host::stm32
