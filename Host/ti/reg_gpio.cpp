#include "reg_gpio.h"

#include "ti_hw.h"

namespace host::ti {
namespace {
using namespace ::ti;
constexpr kvr_addr kBases[kGpioPorts] = {GPIO_PORTA_BASE, GPIO_PORTB_BASE, GPIO_PORTC_BASE, GPIO_PORTD_BASE,
                                         GPIO_PORTE_BASE, GPIO_PORTF_BASE, GPIO_PORTG_BASE};
}  // namespace

kvr_addr GpioPortBase(int index) { return kBases[index]; }

kvr_int8u *GpioPort::Field(kvr_addr off)
{
  switch (off) {
    case GPIO_O_DIR: return &m_->dir[p_];
    case GPIO_O_AFSEL: return &m_->afsel[p_];
    case GPIO_O_DR2R: return &m_->drive[0][p_];
    case GPIO_O_DR4R: return &m_->drive[1][p_];
    case GPIO_O_DR8R: return &m_->drive[2][p_];
    case GPIO_O_ODR: return &m_->odr[p_];
    case GPIO_O_PUR: return &m_->pullup[p_];
    case GPIO_O_PDR: return &m_->pulldown[p_];
    case GPIO_O_SLR: return &m_->slr[p_];
    case GPIO_O_DEN: return &m_->den[p_];
    case GPIO_O_CR: return &m_->commit[p_];
    default: return nullptr;
  }
}

kvr_int32u GpioPort::Read(kvr_addr off)
{
  if (off < GPIO_DATA_END) return m_->Level(p_) & ((off >> 2) & 0xFFU);
  if (off == GPIO_O_LOCK) return m_->unlocked[p_] ? 0U : 1U;
  const kvr_int8u *f = Field(off);
  return (f != nullptr) ? *f : 0U;
}

void GpioPort::Write(kvr_addr off, kvr_int32u v)
{
  if (off < GPIO_DATA_END) {
    const kvr_int8u pins = static_cast<kvr_int8u>(((off >> 2) & 0xFFU) & m_->dir[p_]);
    m_->output[p_] = static_cast<kvr_int8u>((m_->output[p_] & ~pins) | (v & pins));
    if (m_->on_write) m_->on_write(p_, pins);
    return;
  }
  if (off == GPIO_O_LOCK) {
    m_->unlocked[p_] = (v == GPIO_LOCK_KEY);
    return;
  }
  if (off == GPIO_O_CR && !m_->unlocked[p_]) return;
  kvr_int8u *f = Field(off);
  if (f != nullptr) *f = static_cast<kvr_int8u>(v);
}

}  // namespace host::ti
