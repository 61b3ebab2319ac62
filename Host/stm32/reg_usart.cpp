/*
 * Runs the installed USART models behind register accesses, finding each register through the
 * model's layout so that one decoder serves both arrangements. Status reads drive the receiving
 * side and the TC delay: with the queue empty they fetch from line_in, and they count tc_pending
 * down. A data write goes through Transmit, which drops the character, holds it in the data
 * register or passes it to Put for the line.
 */
#include "reg_usart.h"

#include "reg_devices.h"

namespace host::stm32 {
namespace {
using namespace ::stm32;

RegDevices<UsartRegs> &Devices()
{
  static RegDevices<UsartRegs> devices;
  return devices;
}

bool Receiving(const UsartRegs &u) { return u.Enabled() && (u.cr1 & USART_CR1_RE) != 0U; }

kvr_int32u Status(UsartRegs &u)
{
  // Takes at most one character per status read, and none until the receiver is on, so input waits
  // on the outside line rather than being lost.
  if (u.rx.empty() && u.line_in && Receiving(u)) {
    const int c = u.line_in();
    if (c >= 0) u.rx.push_back(static_cast<kvr_int8u>(c));
  }
  // TC is judged before the countdown: with tc_delay_polls = 2, two reads after a character show
  // TC clear and the third shows it set. A count of -1 is never decremented, so TC stays clear.
  const kvr_int32u tx = u.tdr_full ? 0U : (USART_SR_TXE | (u.TransmitComplete() ? USART_SR_TC : 0U));
  if (u.tc_pending > 0) u.tc_pending--;
  return tx | (u.rx.empty() ? 0U : USART_SR_RXNE);
}

kvr_int32u ReadReg(UsartRegs &u, kvr_addr off)
{
  const tUsartLayout &l = *u.layout;
  if (off == l.STATUS) return Status(u);
  if (off == l.RDR) {
    if (u.rx.empty()) return 0U;  // the data register keeps its last value; 0 will do here
    const kvr_int8u c = u.rx.front();
    u.rx.pop_front();
    return c;
  }
  if (off == l.CR1) return u.cr1;
  if (off == l.CR2) return u.cr2;
  if (off == l.CR3) return u.cr3;
  if (off == l.BRR) return u.brr;
  if (l.has_presc && off == USART_PRESC) return u.presc;
  return 0U;
}

void Transmit(UsartRegs &u, kvr_int8u c)
{
  if (!u.Enabled() || (u.cr1 & USART_CR1_TE) == 0U) {
    u.lost_writes++;
    return;
  }
  // A held character is counted as destroyed here; while stuck, the new one then takes its place
  // in tdr.
  if (u.tdr_full) u.overwritten++;
  if (u.stuck) {
    u.tdr = c;
    u.tdr_full = true;
  } else {
    u.Put(c);
  }
}

void WriteReg(UsartRegs &u, kvr_addr off, kvr_int32u v)
{
  const tUsartLayout &l = *u.layout;
  if (off == l.TDR) {
    Transmit(u, static_cast<kvr_int8u>(v));
    return;
  }
  if (off == l.CR1) u.cr1 = v;
  if (off == l.CR2) u.cr2 = v;
  if (off == l.CR3) u.cr3 = v;
  if (off == l.BRR) {
    u.brr = v;
    u.brr_writes++;
  }
  if (l.has_presc && off == USART_PRESC) u.presc = v;
}
}  // namespace

kvr_int32u UsartRegs::Read(kvr_addr offset) { return ReadReg(*this, offset); }
void UsartRegs::Write(kvr_addr offset, kvr_int32u value) { WriteReg(*this, offset, value); }

void UsartRegs::Unstick()
{
  stuck = false;
  if (tdr_full) {
    tdr_full = false;
    Put(tdr);
  }
}

void UsartRegs::Put(kvr_int8u c)
{
  tx.push_back(c);
  tc_pending = tc_delay_polls;
  if (line_out) line_out(c);
}

UsartRegs &InstallUsartRegs(kvr_addr base, const ::stm32::tUsartLayout &layout)
{
  UsartRegs &u = Devices().Install(base, "USART");
  u.layout = &layout;
  return u;
}
UsartRegs &Usart(kvr_addr base) { return Devices().At(base); }
void ResetUsartRegs() { Devices().Reset(); }

}  // namespace host::stm32
