#include "reg_ethernet.h"

#include "ti_hw.h"

namespace host::ti {
namespace {

constexpr std::size_t kMaxQueuedFrames = 31;
constexpr std::size_t kMinFrame = 60;  // without FCS

std::uint32_t Crc32(const EthernetModel::Frame &f)
{
  std::uint32_t crc = 0xFFFFFFFFU;
  for (std::uint8_t b : f) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
  }
  return ~crc;
}

}  // namespace

EthernetModel::EthernetModel()
{
  phy[::ti::PHY_MR1] = 0x7809U;  // 10/100 abilities, extended register set
}

void EthernetModel::QueueWords(const Frame &frame)
{
  Frame bytes;
  const std::size_t fifo_len = frame.size() + ::ti::MAC_RX_LEN_EXTRA;
  bytes.push_back(static_cast<std::uint8_t>(fifo_len));
  bytes.push_back(static_cast<std::uint8_t>(fifo_len >> 8));
  bytes.insert(bytes.end(), frame.begin(), frame.end());
  const std::uint32_t fcs = Crc32(frame);
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(fcs >> (8 * i)));
  std::vector<kvr_int32u> words((bytes.size() + 3) / 4, 0U);
  for (std::size_t i = 0; i < bytes.size(); ++i) words[i / 4] |= kvr_int32u{bytes[i]} << (8 * (i % 4));
  rx_.push_back(std::move(words));
}

void EthernetModel::Receive(const Frame &frame)
{
  std::size_t held = 0;
  for (const auto &w : rx_) held += w.size() * 4;
  if ((rctl_ & ::ti::MAC_RCTL_RXEN) == 0U) {
    ++dropped;
    return;
  }
  if (rx_.size() >= kMaxQueuedFrames || held + frame.size() + 6 > ::ti::MAC_FIFO_BYTES) {
    ris_ |= ::ti::MAC_INT_FOV;
    ++dropped;
    return;
  }
  QueueWords(frame);
  ris_ |= ::ti::MAC_INT_RX;
}

void EthernetModel::Tick(std::uint64_t cycles)
{
  (void)cycles;
  Poll();
}

void EthernetModel::Poll()
{
  if (!source) return;
  Frame f;
  while (rx_.size() < kMaxQueuedFrames && source(&f)) Receive(f);
}

void EthernetModel::Transmit()
{
  if (tx_.empty()) return;
  const std::size_t len = (tx_[0] & 0xFFFFU) + ::ti::MAC_TX_HEADER_BYTES;
  Frame bytes;
  for (kvr_int32u w : tx_) {
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
  }
  tx_.clear();
  // The first word's two low bytes are the length; the frame follows.
  if (bytes.size() < len + 2 || len > ::ti::MAC_TX_MAX_FRAME) {
    ris_ |= ::ti::MAC_INT_TXER;
    ++dropped;
    return;
  }
  Frame f(bytes.begin() + 2, bytes.begin() + 2 + static_cast<std::ptrdiff_t>(len));
  if ((tctl_ & ::ti::MAC_TCTL_PADEN) != 0U && f.size() < kMinFrame) f.resize(kMinFrame, 0U);
  ris_ |= ::ti::MAC_INT_TXEMP;
  if (sink) sink(f);
}

kvr_int32u EthernetModel::Read(kvr_addr offset)
{
  using namespace ::ti;
  switch (offset) {
    case MAC_O_RIS:
      // The receive flag is set by each arriving frame and cleared by its acknowledge, also
      // while more frames wait (as QEMU's controller does it).
      Poll();
      return ris_;
    case MAC_O_IM: return im_;
    case MAC_O_RCTL: return rctl_;
    case MAC_O_TCTL: return tctl_;
    case MAC_O_DATA: {
      if (rx_.empty()) return 0U;
      const kvr_int32u w = rx_.front()[rx_read_++];
      if (rx_read_ >= rx_.front().size()) {
        rx_.pop_front();
        rx_read_ = 0U;
      }
      return w;
    }
    case MAC_O_IA0: return ia0;
    case MAC_O_IA1: return ia1;
    case MAC_O_THR: return thr_;
    case MAC_O_MCTL: return mctl_;
    case MAC_O_MDV: return mdv_;
    case MAC_O_MTXD: return mtxd_;
    case MAC_O_MRXD: return mrxd_;
    case MAC_O_NP:
      Poll();
      return static_cast<kvr_int32u>(rx_.size()) & MAC_NP_M;
    case MAC_O_TR: return 0U;  // a frame is sent as soon as it is started
    default: return 0U;
  }
}

void EthernetModel::Write(kvr_addr offset, kvr_int32u value)
{
  using namespace ::ti;
  switch (offset) {
    case MAC_O_IACK: ris_ &= ~value; break;
    case MAC_O_IM: im_ = value & MAC_INT_ALL; break;
    case MAC_O_RCTL:
      if ((value & MAC_RCTL_RSTFIFO) != 0U) {
        rx_.clear();
        rx_read_ = 0U;
      }
      rctl_ = value & ~MAC_RCTL_RSTFIFO;
      break;
    case MAC_O_TCTL: tctl_ = value & 0x1FU; break;
    case MAC_O_DATA: tx_.push_back(value); break;
    case MAC_O_IA0: ia0 = value; break;
    case MAC_O_IA1: ia1 = value & 0xFFFFU; break;
    case MAC_O_THR: thr_ = value & 0x3FU; break;
    case MAC_O_MCTL:
      if ((value & MAC_MCTL_START) != 0U) {
        const kvr_int32u reg = (value & MAC_MCTL_REGADR_M) >> MAC_MCTL_REGADR_SHIFT;
        if ((value & MAC_MCTL_WRITE) != 0U) {
          phy[reg] = mtxd_;
        } else {
          mrxd_ = (reg == PHY_MR1) ? ((phy[reg] & ~PHY_MR1_LINK) | (link_up ? PHY_MR1_LINK : 0U)) : phy[reg];
        }
        ris_ |= MAC_INT_MD;
      }
      mctl_ = value & ~MAC_MCTL_START;
      break;
    case MAC_O_MDV: mdv_ = value & 0xFFU; break;
    case MAC_O_MTXD: mtxd_ = value & 0xFFFFU; break;
    case MAC_O_TR:
      if ((value & MAC_TR_NEWTX) != 0U) Transmit();
      break;
    default: break;
  }
}

}  // namespace host::ti
