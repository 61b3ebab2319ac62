// Register model of an STM32 SPI; see reg_spi.h.
#include "reg_spi.h"

namespace host::stm32 {
namespace {
namespace s = ::stm32::spi;
}  // namespace

SpiModel::SpiModel(bool fifo) : fifo_design(fifo)
{
  if (fifo_design) cr2 = s::CR2_RESET_FIFO;
}

void SpiModel::Frame(kvr_int8u out)
{
  if ((cr1 & s::CR1_SPE) == 0U || (cr1 & s::CR1_MSTR) == 0U) {
    faults.push_back("data written while the SPI is not an enabled master");
    return;
  }
  frame_divisors.push_back(2U << ((cr1 & s::CR1_BR) >> s::CR1_BR_SHIFT));
  const kvr_int8u in = peer ? peer(out) : 0xFFU;
  const std::size_t depth = fifo_design ? 4U : 1U;
  if (rx.size() >= depth) {
    overrun = true;  // the new frame is lost, the buffer keeps what it held
    ovr_read_dr_ = false;
    return;
  }
  rx.push_back(in);
}

kvr_int32u SpiModel::Read(kvr_addr offset, unsigned size)
{
  if (offset == s::CR1) return cr1;
  if (offset == s::CR2) return cr2;
  if (offset == s::SR) {
    kvr_int32u sr = s::SR_TXE;
    if (!rx.empty()) sr |= s::SR_RXNE;
    if (overrun) sr |= s::SR_OVR;
    if (mode_fault) sr |= s::SR_MODF;
    if (fifo_design) sr |= (static_cast<kvr_int32u>(rx.size() > 3U ? 3U : rx.size()) << 9);  // FRLVL
    if (overrun && ovr_read_dr_) overrun = false;
    return sr;
  }
  if (offset == s::DR) {
    if (fifo_design && size != 1U && ((cr2 & s::CR2_DS) >> s::CR2_DS_SHIFT) < 8U) {
      faults.push_back("DR read wider than the 8-bit frame");
    }
    if (overrun) ovr_read_dr_ = true;
    if (rx.empty()) return 0U;
    const kvr_int8u v = rx.front();
    rx.pop_front();
    return v;
  }
  return 0U;
}

void SpiModel::Write(kvr_addr offset, kvr_int32u value, unsigned size)
{
  if (offset == s::CR1) {
    if ((cr1 & s::CR1_SPE) != 0U && (value & s::CR1_SPE) != 0U && ((value ^ cr1) & s::CR1_BR) != 0U) {
      faults.push_back("bit rate changed while the SPI is enabled");
    }
    cr1 = value;
    // Master with software slave select low: mode fault, SPE and MSTR drop.
    if ((cr1 & s::CR1_MSTR) != 0U && (cr1 & s::CR1_SSM) != 0U && (cr1 & s::CR1_SSI) == 0U) {
      mode_fault = true;
      cr1 &= ~(s::CR1_SPE | s::CR1_MSTR);
    }
    return;
  }
  if (offset == s::CR2) {
    cr2 = value;
    return;
  }
  if (offset == s::DR) {
    const bool eight_bit = fifo_design ? ((cr2 & s::CR2_DS) >> s::CR2_DS_SHIFT) == 7U : (cr1 & s::CR1_DFF) == 0U;
    if (!eight_bit) {
      faults.push_back("frames other than 8 bits");
      return;
    }
    Frame(static_cast<kvr_int8u>(value));
    // The newer design packs two 8-bit frames into a 16-bit (or wider) access.
    if (fifo_design && size >= 2U) Frame(static_cast<kvr_int8u>(value >> 8));
  }
}

}  // namespace host::stm32
