/*
 * Simulates the USB OTG full-speed device controller between a driver, which uses Read and Write,
 * and a simulated host, which calls Setup, Out and In. Packets from the host queue in `rx` as
 * status entries with data words; the driver pops an entry through GRXSTSP and then reads its
 * words from a FIFO window. Packets to the host wait in the per-endpoint `tx` queues until In
 * collects them. Both sides share the registers, so the public entry points take the same
 * recursive lock. Interrupt bits that reflect a condition are computed when read rather than
 * stored.
 */
#include "reg_otg.h"

#include <memory>

#include "device.h"
#include "host_sim.h"
#include "stm32_otg_regs.h"

namespace host::stm32 {
namespace {
using namespace ::stm32::otg;
using host::UsbHandshake;

// Holds the single model; empty until InstallOtgFsRegs and again after ResetOtgFsRegs.
std::unique_ptr<OtgFsRegs> &Model()
{
  static std::unique_ptr<OtgFsRegs> model;
  return model;
}


std::uint32_t TxDepth(OtgFsRegs &m, std::uint32_t n) { return (n == 0U ? m.R(DIEPTXF0) : m.R(DIEPTXF(n))) >> TXF_DEPTH_SHIFT; }
// Each entry costs one word for its status plus its data, so a SETUP data entry uses three words.
std::uint32_t RxUsed(const OtgFsRegs &m)
{
  std::uint32_t used = 0U;
  for (const auto &e : m.rx) used += 1U + static_cast<std::uint32_t>(e.words.size());
  return used;
}
bool InPending(OtgFsRegs &m, std::uint32_t n)
{
  // The FIFO-empty interrupt has its own enable bit per endpoint in DIEPEMPMSK. It is a level: it
  // stays pending while the FIFO is empty, and writing to DIEPINT cannot clear it.
  const std::uint32_t mask = m.R(DIEPMSK) | ((((m.R(DIEPEMPMSK) >> n) & 1U) != 0U) ? DIEPINT_TXFE : 0U);
  const std::uint32_t v = m.R(DIEPINT(n)) | (m.tx[n].empty() ? DIEPINT_TXFE : 0U);
  return (v & mask) != 0U;
}
bool OutPending(OtgFsRegs &m, std::uint32_t n) { return (m.R(DOEPINT(n)) & m.R(DOEPMSK)) != 0U; }

std::uint32_t OutMps(OtgFsRegs &m, std::uint32_t n)
{
  // Endpoint 0 stores a code instead of a size: code 1 means 32 bytes. Other endpoints store the
  // size itself.
  static constexpr std::uint32_t kEp0[4] = {64U, 32U, 16U, 8U};
  return n == 0U ? kEp0[m.R(DOEPCTL(0)) & EPCTL_MPSIZ_EP0] : (m.R(DOEPCTL(n)) & EPCTL_MPSIZ);
}
std::uint32_t InMps(OtgFsRegs &m, std::uint32_t n)
{
  static constexpr std::uint32_t kEp0[4] = {64U, 32U, 16U, 8U};
  return n == 0U ? kEp0[m.R(DIEPCTL(0)) & EPCTL_MPSIZ_EP0] : (m.R(DIEPCTL(n)) & EPCTL_MPSIZ);
}

std::vector<std::uint32_t> Words(const std::uint8_t *data, std::size_t len)
{
  // Rounds up to whole words, lowest byte first, with zero padding: bytes 01 02 03 04 05 become
  // 0x04030201 and 0x00000005.
  std::vector<std::uint32_t> w((len + 3U) / 4U, 0U);
  for (std::size_t i = 0; i < len; i++) w[i / 4U] |= static_cast<std::uint32_t>(data[i]) << (8U * (i % 4U));
  return w;
}

std::uint32_t Status(std::uint32_t ep, std::uint32_t bcnt, std::uint32_t kind)
{
  return ep | (bcnt << GRXSTS_BCNT_SHIFT) | (kind << GRXSTS_PKTSTS_SHIFT);
}

// The endpoint control write rules: EPENA only set by software, EPDIS disables an enabled
// endpoint, CNAK/SNAK/SD0PID act and read back as 0.
void WriteCtl(OtgFsRegs &m, std::uint32_t offset, std::uint32_t v, bool in, std::uint32_t n)
{
  const std::uint32_t old = m.R(offset);
  const std::uint32_t kept = EPCTL_MPSIZ | EPCTL_USBAEP | EPCTL_EPTYP | EPCTL_STALL | (in ? EPCTL_TXFNUM : 0U);
  // An enabled endpoint stays enabled when software writes EPENA as 0; it ends through EPDIS below
  // or by finishing its transfer.
  std::uint32_t next = (old & EPCTL_EPENA) | (v & kept) | (v & EPCTL_EPENA);
  bool *nak = in ? &m.nak_in[n] : &m.nak_out[n];
  if ((v & EPCTL_CNAK) != 0U) *nak = false;
  if ((v & EPCTL_SNAK) != 0U) *nak = true;
  // Tested against the old value, so disabling an idle endpoint raises no EPDISD interrupt.
  if ((v & EPCTL_EPDIS) != 0U && (old & EPCTL_EPENA) != 0U) {
    next &= ~EPCTL_EPENA;
    m.R(in ? DIEPINT(n) : DOEPINT(n)) |= EPINT_EPDISD;
  }
  m.R(offset) = next;
}

// The host sees the device only when it is connected, its transceiver is powered, device mode is
// forced and the clock runs. Otherwise packets time out.
bool Usable(OtgFsRegs &m)
{
  return (m.R(DCTL) & DCTL_SDIS) == 0U && (m.R(GCCFG) & GCCFG_PWRDWN) != 0U && (m.R(GUSBCFG) & GUSBCFG_FDMOD) != 0U &&
         (m.R(PCGCCTL) & PCGCCTL_STOPCLK) == 0U;
}
bool Addressed(OtgFsRegs &m, std::uint8_t addr) { return Usable(m) && m.address == addr; }
}  // namespace

kvr_int32u OtgFsRegs::Read(kvr_addr offset)
{
  std::lock_guard<std::recursive_mutex> lock(UsbModelLock());
  if (offset >= FIFO_BASE) {
    // Every FIFO window pops the receive FIFO.
    if (popped.empty()) {
      // The driver has read more words than the last popped entry held; this is counted for tests
      // and reads as 0.
      fifo_errors++;
      return 0U;
    }
    const std::uint32_t w = popped.front();
    popped.pop_front();
    return w;
  }
  if (offset == GRSTCTL) return GRSTCTL_AHBIDL;
  if (offset == GINTSTS) {
    // Only the write-1-to-clear bits come from storage. RXFLVL and the endpoint bits vanish when
    // their cause does.
    std::uint32_t v = R(GINTSTS) & GINT_W1C;
    if ((R(GUSBCFG) & GUSBCFG_FHMOD) != 0U) v |= GINT_CMOD;
    if (!rx.empty()) v |= GINT_RXFLVL;
    for (std::uint32_t n = 0; n < endpoints; n++) {
      if (InPending(*this, n)) v |= GINT_IEPINT;
      if (OutPending(*this, n)) v |= GINT_OEPINT;
    }
    return v;
  }
  if (offset == GRXSTSR || offset == GRXSTSP) {
    if (rx.empty()) return 0U;
    RxEntry e = rx.front();
    // GRXSTSR only looks; GRXSTSP goes on to remove the entry.
    if (offset == GRXSTSR) return e.status;
    rx.pop_front();
    // Replaces what was left of the previous packet, so the driver must read all its words before
    // popping the next entry.
    popped.assign(e.words.begin(), e.words.end());
    const std::uint32_t ep = e.status & GRXSTS_EPNUM;
    const std::uint32_t kind = (e.status & GRXSTS_PKTSTS) >> GRXSTS_PKTSTS_SHIFT;
    // STUP and XFRC are raised when the closing entry is popped, not when the packet arrives. The
    // driver has therefore already been handed the data entry when it sees the interrupt.
    if (kind == PKTSTS_SETUP_DONE) R(DOEPINT(0)) |= DOEPINT_STUP;
    if (kind == PKTSTS_OUT_DONE) R(DOEPINT(ep)) |= EPINT_XFRC;
    return e.status;
  }
  if (offset == DAINT) {
    std::uint32_t v = 0U;
    for (std::uint32_t n = 0; n < endpoints; n++) {
      if (InPending(*this, n)) v |= 1U << n;
      if (OutPending(*this, n)) v |= 1U << (DAINT_OUT_SHIFT + n);
    }
    return v;
  }
  if (offset == DSTS) return DSTS_ENUMSPD_FULL | ((frame & 0x3FFFU) << 8);
  for (std::uint32_t n = 0; n < endpoints; n++) {
    if (offset == DIEPINT(n)) return R(offset) | (tx[n].empty() ? DIEPINT_TXFE : 0U);
    if (offset == DTXFSTS(n)) {
      const std::uint32_t depth = TxDepth(*this, n);
      // Free space in words, held at 0 if the FIFO was made smaller than its contents.
      return depth > tx[n].size() ? depth - static_cast<std::uint32_t>(tx[n].size()) : 0U;
    }
    if (offset == DIEPCTL(n)) return R(offset) | (nak_in[n] ? EPCTL_NAKSTS : 0U);
    if (offset == DOEPCTL(n)) return R(offset) | (nak_out[n] ? EPCTL_NAKSTS : 0U);
  }
  return offset < 0x1000U ? R(offset) : 0U;
}

void OtgFsRegs::Write(kvr_addr offset, kvr_int32u v)
{
  std::lock_guard<std::recursive_mutex> lock(UsbModelLock());
  if (offset >= FIFO_BASE) {
    const std::uint32_t n = (offset - FIFO_BASE) / FIFO_STRIDE;
    // A write beyond the endpoints or into a full FIFO loses the word and is counted, so drivers
    // must check DTXFSTS first.
    if (n >= endpoints || tx[n].size() >= TxDepth(*this, n)) {
      fifo_errors++;
      return;
    }
    tx[n].push_back(v);
    return;
  }
  if (offset == GRSTCTL) {
    // A core reset empties the FIFOs only; registers and the device address stay as they are.
    if ((v & GRSTCTL_CSRST) != 0U) {
      rx.clear();
      popped.clear();
      for (auto &f : tx) f.clear();
    }
    if ((v & GRSTCTL_RXFFLSH) != 0U) {
      rx.clear();
      popped.clear();
    }
    if ((v & GRSTCTL_TXFFLSH) != 0U) {
      const std::uint32_t n = (v & GRSTCTL_TXFNUM) >> GRSTCTL_TXFNUM_SHIFT;
      for (std::uint32_t i = 0; i < tx.size(); i++) {
        if (n == GRSTCTL_TXFNUM_ALL || n == i) tx[i].clear();
      }
    }
    return;  // every command bit clears at once
  }
  if (offset == GINTSTS) {
    R(GINTSTS) &= ~(v & GINT_W1C);
    return;
  }
  if (offset == GOTGINT) {
    R(GOTGINT) &= ~v;
    return;
  }
  if (offset == GRXSTSR || offset == GRXSTSP || offset == DAINT || offset == DSTS) return;
  for (std::uint32_t n = 0; n < endpoints; n++) {
    if (offset == DIEPINT(n) || offset == DOEPINT(n)) {
      R(offset) &= ~v;
      return;
    }
    if (offset == DTXFSTS(n)) return;
    if (offset == DIEPCTL(n)) return WriteCtl(*this, offset, v, true, n);
    if (offset == DOEPCTL(n)) return WriteCtl(*this, offset, v, false, n);
  }
  if (offset == DCFG) {
    const std::uint8_t dad = static_cast<std::uint8_t>((v & DCFG_DAD) >> DCFG_DAD_SHIFT);
    // A new address waits, because the host still fetches the status stage of the address request
    // from the old one. With address 0 and 5 written, In(0, 0) is still answered, and 5 takes
    // effect after it. Address 0 applies at once.
    address_pending = dad != 0U && dad != address;
    if (dad == 0U) address = 0U;
  }
  if (offset < 0x1000U) R(offset) = v;
}

void OtgFsRegs::Reset()
{
  std::lock_guard<std::recursive_mutex> lock(UsbModelLock());
  // The endpoint count describes the chip and not its state, so it is carried over the wipe.
  const std::uint32_t n = endpoints;
  *this = OtgFsRegs{};
  endpoints = n;
}

bool OtgFsRegs::Attached()
{
  std::lock_guard<std::recursive_mutex> lock(UsbModelLock());
  return Usable(*this);
}

// Raises the interrupts only. The old address stays in force until the driver writes address 0 to
// DCFG.
void OtgFsRegs::BusReset()
{
  std::lock_guard<std::recursive_mutex> lock(UsbModelLock());
  if (!Usable(*this)) return;
  // The reset, then its end with the speed found (full speed on the embedded PHY).
  R(GINTSTS) |= GINT_USBRST | GINT_ENUMDNE;
}

void OtgFsRegs::StartOfFrame()
{
  std::lock_guard<std::recursive_mutex> lock(UsbModelLock());
  if (!Usable(*this)) return;
  frame++;
  R(GINTSTS) |= GINT_SOF;
}

UsbHandshake OtgFsRegs::Setup(std::uint8_t addr, const host::UsbSetup &packet)
{
  std::lock_guard<std::recursive_mutex> lock(UsbModelLock());
  if (!Addressed(*this, addr)) return UsbHandshake::kTimeout;
  // Four words are needed: status plus two data words, then the closing status. NAK and EPENA are
  // not consulted, since a SETUP is taken regardless of them.
  if (RxUsed(*this) + 4U > (R(GRXFSIZ) & 0xFFFFU)) return UsbHandshake::kTimeout;
  rx.push_back({Status(0U, 8U, PKTSTS_SETUP_DATA), Words(packet.data(), packet.size())});
  rx.push_back({Status(0U, 0U, PKTSTS_SETUP_DONE), {}});
  // A SETUP ends a stall of the control endpoint.
  R(DIEPCTL(0)) &= ~EPCTL_STALL;
  R(DOEPCTL(0)) &= ~EPCTL_STALL;
  std::uint32_t &tsiz = R(DOEPTSIZ(0));
  const std::uint32_t count = (tsiz & DOEPTSIZ_STUPCNT) >> DOEPTSIZ_STUPCNT_SHIFT;
  // Counts down the SETUP packets the driver made room for, stopping at 0.
  if (count > 0U) tsiz = (tsiz & ~DOEPTSIZ_STUPCNT) | ((count - 1U) << DOEPTSIZ_STUPCNT_SHIFT);
  return UsbHandshake::kAck;
}

UsbHandshake OtgFsRegs::Out(std::uint8_t addr, std::uint8_t ep, const std::vector<std::uint8_t> &data)
{
  std::lock_guard<std::recursive_mutex> lock(UsbModelLock());
  if (!Addressed(*this, addr) || ep >= endpoints) return UsbHandshake::kTimeout;
  std::uint32_t &ctl = R(DOEPCTL(ep));
  // Endpoint 0 needs no USBAEP bit. The checks run in order: a missing endpoint times out, a stall
  // beats NAK, and NAK means try again.
  if (ep != 0U && (ctl & EPCTL_USBAEP) == 0U) return UsbHandshake::kTimeout;
  if ((ctl & EPCTL_STALL) != 0U) return UsbHandshake::kStall;
  if ((ctl & EPCTL_EPENA) == 0U || nak_out[ep]) return UsbHandshake::kNak;
  const std::uint32_t mps = OutMps(*this, ep);
  if (data.size() > mps) return UsbHandshake::kTimeout;  // babble: no handshake
  const std::vector<std::uint32_t> words = Words(data.data(), data.size());
  // Two status words are reserved even if this packet does not end the transfer, so the closing
  // entry below always fits. A 64-byte packet needs 18 words.
  if (RxUsed(*this) + 2U + words.size() > (R(GRXFSIZ) & 0xFFFFU)) return UsbHandshake::kNak;
  rx.push_back({Status(ep, static_cast<std::uint32_t>(data.size()), PKTSTS_OUT_DATA), words});
  std::uint32_t &tsiz = R(DOEPTSIZ(ep));
  std::uint32_t packets = (tsiz & TSIZ_PKTCNT) >> TSIZ_PKTCNT_SHIFT;
  std::uint32_t size = tsiz & TSIZ_XFRSIZ;
  packets = packets > 0U ? packets - 1U : 0U;
  size = size > data.size() ? size - static_cast<std::uint32_t>(data.size()) : 0U;
  tsiz = (tsiz & ~(TSIZ_PKTCNT | TSIZ_XFRSIZ)) | (packets << TSIZ_PKTCNT_SHIFT) | size;
  // Ends on the last counted packet or on a short one. With 64-byte packets and PKTCNT 3, 64 bytes
  // and then 10 bytes finish it with one packet unused.
  if (packets == 0U || data.size() < mps) {
    // The transfer is complete: the endpoint disables itself and reports it once popped.
    rx.push_back({Status(ep, 0U, PKTSTS_OUT_DONE), {}});
    ctl &= ~EPCTL_EPENA;
    nak_out[ep] = true;
  }
  return UsbHandshake::kAck;
}

UsbHandshake OtgFsRegs::In(std::uint8_t addr, std::uint8_t ep, std::vector<std::uint8_t> *data)
{
  std::lock_guard<std::recursive_mutex> lock(UsbModelLock());
  // Cleared first, so every result other than ACK leaves the caller with no data.
  data->clear();
  if (!Addressed(*this, addr) || ep >= endpoints) return UsbHandshake::kTimeout;
  std::uint32_t &ctl = R(DIEPCTL(ep));
  if (ep != 0U && (ctl & EPCTL_USBAEP) == 0U) return UsbHandshake::kTimeout;
  if ((ctl & EPCTL_STALL) != 0U) return UsbHandshake::kStall;
  if ((ctl & EPCTL_EPENA) == 0U || nak_in[ep]) return UsbHandshake::kNak;
  std::uint32_t &tsiz = R(DIEPTSIZ(ep));
  const std::uint32_t mps = InMps(*this, ep);
  const std::uint32_t left = tsiz & TSIZ_XFRSIZ;
  // With XFRSIZ 130, PKTCNT 3 and 64-byte packets, three calls give 64, 64 and 2 bytes. With
  // nothing left the packet is empty and is still acknowledged.
  const std::uint32_t len = left < mps ? left : mps;
  const std::uint32_t words = (len + 3U) / 4U;
  if (tx[ep].size() < words) return UsbHandshake::kNak;  // the packet is not in the FIFO yet
  for (std::uint32_t w = 0; w < words; w++) {
    const std::uint32_t word = tx[ep].front();
    tx[ep].pop_front();
    // The last word may be partly used: 5 bytes take two words, and three bytes of the second are
    // dropped.
    for (std::uint32_t b = 0; b < 4U && 4U * w + b < len; b++) data->push_back(static_cast<std::uint8_t>(word >> (8U * b)));
  }
  std::uint32_t packets = (tsiz & TSIZ_PKTCNT) >> TSIZ_PKTCNT_SHIFT;
  packets = packets > 0U ? packets - 1U : 0U;
  tsiz = (tsiz & ~(TSIZ_PKTCNT | TSIZ_XFRSIZ)) | (packets << TSIZ_PKTCNT_SHIFT) | (left - len);
  // PKTCNT alone ends an IN transfer; a short packet does not.
  if (packets == 0U) {
    ctl &= ~EPCTL_EPENA;
    R(DIEPINT(ep)) |= EPINT_XFRC;
  }
  if (ep == 0U && address_pending) {
    address = static_cast<std::uint8_t>((R(DCFG) & DCFG_DAD) >> DCFG_DAD_SHIFT);
    address_pending = false;
  }
  return UsbHandshake::kAck;
}

// Discards any earlier model first, so references from a previous call become invalid. `endpoints`
// must not exceed the model's per-endpoint arrays.
OtgFsRegs &InstallOtgFsRegs(std::uint32_t endpoints)
{
  ResetOtgFsRegs();
  Model() = std::make_unique<OtgFsRegs>();
  OtgFsRegs *m = Model().get();
  m->endpoints = endpoints;
  host::MapDevices({{USB_OTG_FS_BASE, REGION_SIZE, m, "USB OTG FS"}});
  return *m;
}

void ResetOtgFsRegs()
{
  if (!Model()) return;
  // Unmapped before the model is destroyed, because the mapping was given a plain pointer to it.
  host::Unmap(USB_OTG_FS_BASE);
  Model().reset();
}

}  // namespace host::stm32
