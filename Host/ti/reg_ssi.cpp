#include "reg_ssi.h"

#include "sd_card_model.h"
#include "ti_hw.h"

namespace host::ti {
namespace {
using namespace ::ti;
}  // namespace

bool SsiModel::Enabled() const { return (cr1_ & SSI_CR1_SSE) != 0U; }

void SsiModel::Drain()
{
  const kvr_int32u width_mask = (1U << ((cr0_ & SSI_CR0_DSS_M) + 1U)) - 1U;
  while (Enabled() && !tx_fifo_.empty() && rx_fifo_.size() < SSI_FIFO_DEPTH) {
    const kvr_int32u out = tx_fifo_.front() & width_mask;
    tx_fifo_.pop_front();
    ++exchanges;
    kvr_int32u in = width_mask;
    if ((cr1_ & SSI_CR1_LBM) != 0U) {
      in = out;
    } else if (card != nullptr) {
      const bool driven = !data_out_driven || data_out_driven();
      in = card->Exchange(driven ? static_cast<kvr_int8u>(out) : 0xFFU);
    }
    rx_fifo_.push_back(in & width_mask);
  }
}

kvr_int32u SsiModel::Read(kvr_addr off)
{
  switch (off) {
    case SSI_O_CR0: return cr0_;
    case SSI_O_CR1: return cr1_;
    case SSI_O_DR: {
      if (rx_fifo_.empty()) return 0U;
      const kvr_int32u v = rx_fifo_.front();
      rx_fifo_.pop_front();
      Drain();
      return v;
    }
    case SSI_O_SR: {
      kvr_int32u sr = 0U;
      if (tx_fifo_.empty()) sr |= SSI_SR_TFE;
      if (tx_fifo_.size() < SSI_FIFO_DEPTH) sr |= SSI_SR_TNF;
      if (!rx_fifo_.empty()) sr |= SSI_SR_RNE;
      if (rx_fifo_.size() >= SSI_FIFO_DEPTH) sr |= SSI_SR_RFF;
      if (!tx_fifo_.empty()) sr |= SSI_SR_BSY;
      return sr;
    }
    case SSI_O_CPSR: return cpsr_;
    default: return 0U;
  }
}

void SsiModel::Write(kvr_addr off, kvr_int32u v)
{
  switch (off) {
    case SSI_O_CR0: cr0_ = v & 0xFFFFU; break;
    case SSI_O_CR1: {
      const bool was = Enabled();
      cr1_ = v & 0xFU;
      if (Enabled() && !was) {
        const kvr_int32u scr = (cr0_ & SSI_CR0_SCR_M) >> SSI_CR0_SCR_SHIFT;
        const kvr_int32u hz = clock_hz ? clock_hz() : 0U;
        bit_rate = cpsr_ != 0U ? hz / (cpsr_ * (1U + scr)) : 0U;
      }
      Drain();
      break;
    }
    case SSI_O_DR:
      if (tx_fifo_.size() < SSI_FIFO_DEPTH) tx_fifo_.push_back(v & 0xFFFFU);
      Drain();
      break;
    case SSI_O_CPSR: cpsr_ = v & 0xFEU; break;
    default: break;
  }
}

}  // namespace host::ti
