/*
 * Models the USB controller from two sides that meet in the endpoint registers, ISTR and packet
 * memory, under UsbModelLock(). The firmware side reads and writes registers by offset; the bus
 * side answers the host's SETUP, OUT and IN transactions. An acknowledged transaction moves its
 * bytes through the buffer table, sets a CTR bit and turns the endpoint to NAK. The firmware sees
 * that through ISTR, clears CTR and toggles STAT back to valid before the next data packet can
 * pass.
 */
#include "reg_usb.h"

#include <memory>

#include "device.h"
#include "host_sim.h"
#include "stm32_usb_regs.h"

namespace host::stm32 {
namespace {
using namespace ::stm32::usbfs;
using host::UsbHandshake;

std::unique_ptr<UsbFsRegs> &Model()
{
  static std::unique_ptr<UsbFsRegs> model;
  return model;
}

std::uint32_t Stat(std::uint16_t v, std::uint32_t mask, std::uint32_t shift) { return (v & mask) >> shift; }
void SetStat(std::uint16_t *v, std::uint32_t mask, std::uint32_t shift, std::uint32_t stat)
{
  *v = static_cast<std::uint16_t>((*v & ~mask) | (stat << shift));
}
}  // namespace

kvr_int32u UsbFsRegs::ReadPma(kvr_addr offset)
{
  std::lock_guard<std::recursive_mutex> lock(UsbModelLock());
  // Each 32-bit slot on the bus carries one half-word of packet memory: offset 4 reaches bytes 2
  // and 3, offset 8 bytes 4 and 5.
  const std::uint32_t o = (offset / 4U) * 2U;
  return pma[o] | (pma[o + 1U] << 8);
}

void UsbFsRegs::WritePma(kvr_addr offset, kvr_int32u value)
{
  std::lock_guard<std::recursive_mutex> lock(UsbModelLock());
  const std::uint32_t o = (offset / 4U) * 2U;
  pma[o] = static_cast<std::uint8_t>(value);
  pma[o + 1U] = static_cast<std::uint8_t>(value >> 8);
}

kvr_int32u UsbFsRegs::Read(kvr_addr offset)
{
  std::lock_guard<std::recursive_mutex> lock(UsbModelLock());
  if (offset < EPR(EP_COUNT)) return epr[offset / 4U];
  if (offset == CNTR) return cntr;
  if (offset == ISTR) {
    // CTR, DIR and EP_ID follow the endpoint with a completed transfer, lowest first.
    std::uint32_t v = istr;
    // Derived from the endpoint registers on each read and not stored, so an ISTR write can't
    // clear CTR; clearing the endpoint's own CTR bits does. With both directions pending, DIR is
    // set and reception shows first.
    for (std::uint32_t n = 0; n < EP_COUNT; n++) {
      if ((epr[n] & (EP_CTR_RX | EP_CTR_TX)) != 0U) {
        v |= ISTR_CTR | n | (((epr[n] & EP_CTR_RX) != 0U) ? ISTR_DIR : 0U);
        break;
      }
    }
    return v;
  }
  if (offset == FNR) return fnr;
  if (offset == DADDR) return daddr;
  if (offset == BTABLE) return btable;
  return 0U;
}

void UsbFsRegs::Write(kvr_addr offset, kvr_int32u value)
{
  std::lock_guard<std::recursive_mutex> lock(UsbModelLock());
  const std::uint16_t v = static_cast<std::uint16_t>(value);
  if (offset < EPR(EP_COUNT)) {
    std::uint16_t &r = epr[offset / 4U];
    // Toggle bits flip where a 1 is written and keep their value where a 0 is written. To take
    // STAT_RX from NAK (binary 10) to valid (11), the firmware writes 01.
    std::uint16_t next = static_cast<std::uint16_t>((v & EP_PLAIN) | ((r ^ v) & EP_TOGGLES));
    // A CTR bit survives only if it was set and is written as 1. Writing 0 clears it and writing 1
    // can't set it, so a read-modify-write doesn't invent a completed transfer.
    if ((r & EP_CTR_RX) != 0U && (v & EP_CTR_RX) != 0U) next |= EP_CTR_RX | (r & EP_SETUP);
    if ((r & EP_CTR_TX) != 0U && (v & EP_CTR_TX) != 0U) next |= EP_CTR_TX;
    r = next;
  } else if (offset == CNTR) {
    cntr = v;
  } else if (offset == ISTR) {
    // Writing 0 clears a flag and writing 1 leaves it as it was, so one flag can be acknowledged
    // without losing another that was set meanwhile.
    istr = static_cast<std::uint16_t>(istr & (v | ~ISTR_CLEARABLE) & ISTR_CLEARABLE);
  } else if (offset == DADDR) {
    daddr = v & (DADDR_ADD | DADDR_EF);
  } else if (offset == BTABLE) {
    // The buffer table starts on an 8-byte boundary; a value of 0x0045 is kept as 0x0040.
    btable = v & 0xFFF8U;
  }
}

void UsbFsRegs::Reset()
{
  std::lock_guard<std::recursive_mutex> lock(UsbModelLock());
  for (std::uint16_t &r : epr) r = 0U;
  // With these bits set, Attached() is false and the bus side gives no answer until the firmware
  // clears both.
  cntr = 0x0003U;
  istr = fnr = daddr = btable = 0U;
  for (std::uint8_t &b : pma) b = 0U;
  overruns = 0;
}

bool UsbFsRegs::Attached()
{
  // Callers such as BusReset() and Find() already hold this lock, which is why it must be
  // recursive.
  std::lock_guard<std::recursive_mutex> lock(UsbModelLock());
  return pullup && (cntr & (CNTR_FRES | CNTR_PDWN)) == 0U;
}

void UsbFsRegs::BusReset()
{
  std::lock_guard<std::recursive_mutex> lock(UsbModelLock());
  if (!Attached()) return;
  // A bus reset clears the address and every endpoint register.
  for (std::uint16_t &r : epr) r = 0U;
  // This clears DADDR_EF too, so Find() matches nothing until the firmware writes DADDR again.
  daddr = 0U;
  istr |= ISTR_RESET;
}

void UsbFsRegs::StartOfFrame()
{
  std::lock_guard<std::recursive_mutex> lock(UsbModelLock());
  if (!Attached()) return;
  istr |= ISTR_SOF;
  fnr = static_cast<std::uint16_t>((fnr + 1U) & FNR_FN);
}

namespace {
// The endpoint register serving endpoint number `ep` at device address `addr`, or -1.
int Find(UsbFsRegs &m, std::uint8_t addr, std::uint8_t ep)
{
  if (!m.Attached() || (m.daddr & DADDR_EF) == 0U || (m.daddr & DADDR_ADD) != addr) return -1;
  for (std::uint32_t n = 0; n < EP_COUNT; n++) {
    // The register index need not equal the endpoint number; the EA field decides. Registers with
    // both directions disabled are passed over, since after a bus reset they hold address 0 and
    // would otherwise answer for endpoint 0.
    if ((m.epr[n] & EP_EA) == ep && (m.epr[n] & (EP_STAT_RX | EP_STAT_TX)) != 0U) return static_cast<int>(n);
  }
  return -1;
}

std::uint32_t Half(const UsbFsRegs &m, std::uint32_t offset)
{
  // Keeps the offset even and within the 512 bytes, so a table entry near the end wraps around and
  // the second byte read stays inside the array.
  offset &= 0x1FEU;
  return m.pma[offset] | (m.pma[offset + 1U] << 8);
}

// A received packet into the endpoint's receive buffer; false when it does not fit.
bool Receive(UsbFsRegs &m, int n, const std::uint8_t *data, std::size_t len)
{
  const std::uint32_t entry = m.btable + BT_ENTRY_SIZE * static_cast<std::uint32_t>(n);
  const std::uint32_t addr = Half(m, entry + BT_ADDR_RX);
  const std::uint32_t count = Half(m, entry + BT_COUNT_RX);
  // Checked before any byte is stored, so a refused packet leaves packet memory unchanged. For
  // example, 64 bytes at address 480 would end at 544, past the 512 available.
  if (len > RxBufferSize(count) || addr + len > PMA_SIZE) {
    m.overruns++;
    return false;
  }
  for (std::size_t i = 0; i < len; i++) m.pma[addr + i] = data[i];
  // Replaces only the received count; the buffer size bits in the same half-word must stay for the
  // check on the next packet.
  const std::uint32_t updated = (count & ~COUNT_RX_MASK) | static_cast<std::uint32_t>(len);
  m.pma[(entry + BT_COUNT_RX) & 0x1FEU] = static_cast<std::uint8_t>(updated);
  m.pma[((entry + BT_COUNT_RX) & 0x1FEU) + 1U] = static_cast<std::uint8_t>(updated >> 8);
  return true;
}
}  // namespace

UsbHandshake UsbFsRegs::Setup(std::uint8_t addr, const host::UsbSetup &packet)
{
  std::lock_guard<std::recursive_mutex> lock(UsbModelLock());
  const int n = Find(*this, addr, 0U);
  if (n < 0 || ((epr[n] & EP_TYPE) >> EP_TYPE_SHIFT) != EPTYPE_CONTROL ||
      Stat(epr[n], EP_STAT_RX, EP_STAT_RX_SHIFT) == EP_STAT_DISABLED) {
    return UsbHandshake::kTimeout;
  }
  // A control endpoint takes a SETUP whatever its STAT bits say, then NAKs both directions.
  if (!Receive(*this, n, packet.data(), packet.size())) return UsbHandshake::kTimeout;
  epr[n] |= EP_CTR_RX | EP_SETUP;
  // Holds off the data stage until the firmware has dealt with the request; a STALL left from an
  // earlier request is replaced as well.
  SetStat(&epr[n], EP_STAT_RX, EP_STAT_RX_SHIFT, EP_STAT_NAK);
  SetStat(&epr[n], EP_STAT_TX, EP_STAT_TX_SHIFT, EP_STAT_NAK);
  return UsbHandshake::kAck;
}

UsbHandshake UsbFsRegs::Out(std::uint8_t addr, std::uint8_t ep, const std::vector<std::uint8_t> &data)
{
  std::lock_guard<std::recursive_mutex> lock(UsbModelLock());
  const int n = Find(*this, addr, ep);
  if (n < 0) return UsbHandshake::kTimeout;
  switch (Stat(epr[n], EP_STAT_RX, EP_STAT_RX_SHIFT)) {
    case EP_STAT_DISABLED: return UsbHandshake::kTimeout;
    case EP_STAT_STALL: return UsbHandshake::kStall;
    case EP_STAT_NAK: return UsbHandshake::kNak;
    default: break;
  }
  // On a packet that doesn't fit, STAT and CTR stay as they are, so the firmware sees no completed
  // transfer and the host gets a timeout.
  if (!Receive(*this, n, data.data(), data.size())) return UsbHandshake::kTimeout;
  // Clears EP_SETUP so that the firmware takes this packet as data, even if the last one on the
  // endpoint was a SETUP.
  epr[n] = static_cast<std::uint16_t>((epr[n] & ~EP_SETUP) | EP_CTR_RX);
  SetStat(&epr[n], EP_STAT_RX, EP_STAT_RX_SHIFT, EP_STAT_NAK);
  return UsbHandshake::kAck;
}

UsbHandshake UsbFsRegs::In(std::uint8_t addr, std::uint8_t ep, std::vector<std::uint8_t> *data)
{
  std::lock_guard<std::recursive_mutex> lock(UsbModelLock());
  // Emptied first, so a result other than kAck comes with no data. An empty vector with kAck is a
  // zero-length packet.
  data->clear();
  const int n = Find(*this, addr, ep);
  if (n < 0) return UsbHandshake::kTimeout;
  switch (Stat(epr[n], EP_STAT_TX, EP_STAT_TX_SHIFT)) {
    case EP_STAT_DISABLED: return UsbHandshake::kTimeout;
    case EP_STAT_STALL: return UsbHandshake::kStall;
    case EP_STAT_NAK: return UsbHandshake::kNak;
    default: break;
  }
  const std::uint32_t entry = btable + BT_ENTRY_SIZE * static_cast<std::uint32_t>(n);
  const std::uint32_t start = Half(*this, entry + BT_ADDR_TX);
  const std::uint32_t count = Half(*this, entry + BT_COUNT_TX) & COUNT_TX_MASK;
  // Stops at the end of packet memory, whatever count the table gives.
  for (std::uint32_t i = 0; i < count && start + i < PMA_SIZE; i++) data->push_back(pma[start + i]);
  epr[n] |= EP_CTR_TX;
  SetStat(&epr[n], EP_STAT_TX, EP_STAT_TX_SHIFT, EP_STAT_NAK);
  return UsbHandshake::kAck;
}

UsbFsRegs &InstallUsbFsRegs()
{
  // Unmaps an earlier model before the assignment below destroys it, so the memory map keeps no
  // pointer to it.
  ResetUsbFsRegs();
  Model() = std::make_unique<UsbFsRegs>();
  UsbFsRegs *m = Model().get();
  // The packet memory spans twice its size in addresses because each half-word takes a 4-byte
  // slot.
  host::MapDevices({{USB_REG_BASE, 0x400U, m, "USB"}, {USB_PMAADDR, 2U * PMA_SIZE, &m->packet_memory, "USB packet memory"}});
  return *m;
}

void ResetUsbFsRegs()
{
  if (!Model()) return;
  // Both ranges go before the model is freed: the second one points at packet_memory, a member of
  // that model.
  host::Unmap(USB_REG_BASE);
  host::Unmap(USB_PMAADDR);
  Model().reset();
}

}  // namespace host::stm32
