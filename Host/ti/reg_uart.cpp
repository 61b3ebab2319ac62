#include "reg_uart.h"

#include "ti_hw.h"

namespace host::ti {
namespace {
using namespace ::ti;
constexpr kvr_int32u kLcrhWlenShift = 5U, kLcrhPen = 1U << 1, kLcrhStp2 = 1U << 3;
}  // namespace

std::size_t UartModel::Depth() const { return (lcrh_ & UART_LCRH_FEN) != 0U ? UART_FIFO_DEPTH : 1U; }
bool UartModel::RxOn() const { return (ctl_ & (UART_CTL_UARTEN | UART_CTL_RXE)) == (UART_CTL_UARTEN | UART_CTL_RXE); }
bool UartModel::TxOn() const { return (ctl_ & (UART_CTL_UARTEN | UART_CTL_TXE)) == (UART_CTL_UARTEN | UART_CTL_TXE); }

std::uint64_t UartModel::FrameCycles() const
{
  const std::uint64_t bits = 1U + 5U + ((lcrh_ >> kLcrhWlenShift) & 3U) + ((lcrh_ & kLcrhPen) != 0U ? 1U : 0U) +
                             ((lcrh_ & kLcrhStp2) != 0U ? 2U : 1U);
  // One bit is 16 cycles of the divided clock: 16 * div64 / 64 system clock cycles.
  const std::uint64_t div64 = div64_ != 0U ? div64_ : 64U;
  return bits * div64 / 4U;
}

void UartModel::Fill()
{
  if (timed) return;
  if (poll) poll();
  while (RxOn() && !rx.empty() && rx_fifo_.size() < Depth()) {
    rx_fifo_.push_back(rx.front());
    rx.pop_front();
  }
}

void UartModel::Transmit(kvr_int8u c)
{
  tx.push_back(c);
  if (sink) sink(c);
}

void UartModel::Tick(std::uint64_t cycles)
{
  if (!timed) return;
  const std::uint64_t frame = FrameCycles();
  // Receive line: one character per frame time while characters wait.
  if (rx.empty()) {
    rx_wait_ = 0U;
  } else {
    rx_wait_ += cycles;
    while (!rx.empty() && rx_wait_ >= frame) {
      rx_wait_ -= frame;
      const kvr_int8u c = rx.front();
      rx.pop_front();
      if (!RxOn()) continue;  // nobody listens: the character is lost
      if (rx_fifo_.size() >= Depth()) {
        ++overruns;
        rsr_ |= UART_RSR_OE;
        overrun_pending_ = true;
      } else {
        rx_fifo_.push_back(c | (overrun_pending_ ? UART_DR_OE : 0U));
        overrun_pending_ = false;
      }
    }
    if (rx.empty()) rx_wait_ = 0U;
  }
  // Transmit line.
  if (tx_fifo_.empty()) {
    tx_wait_ = 0U;
  } else {
    tx_wait_ += cycles;
    while (!tx_fifo_.empty() && tx_wait_ >= frame) {
      tx_wait_ -= frame;
      Transmit(tx_fifo_.front());
      tx_fifo_.pop_front();
    }
    if (tx_fifo_.empty()) tx_wait_ = 0U;
  }
}

void UartModel::FinishTransmission()
{
  for (const kvr_int8u c : tx_fifo_) Transmit(c);
  tx_fifo_.clear();
  tx_wait_ = 0U;
}

kvr_int32u UartModel::Read(kvr_addr off)
{
  switch (off) {
    case UART_O_DR: {
      Fill();
      if (rx_fifo_.empty()) return 0U;
      const kvr_int32u v = rx_fifo_.front();
      rx_fifo_.pop_front();
      if (on_read) on_read(static_cast<kvr_int8u>(v));
      return v;
    }
    case UART_O_ECR: return rsr_;
    case UART_O_FR: {
      Fill();
      kvr_int32u fr = 0U;
      if (rx_fifo_.empty()) fr |= UART_FR_RXFE;
      if (rx_fifo_.size() >= Depth()) fr |= UART_FR_RXFF;
      if (stuck || tx_fifo_.size() >= Depth()) fr |= UART_FR_TXFF;
      if (!stuck && tx_fifo_.empty()) fr |= UART_FR_TXFE;
      if (stuck || !tx_fifo_.empty()) fr |= UART_FR_BUSY;
      return fr;
    }
    case UART_O_IBRD: return ibrd_;
    case UART_O_FBRD: return fbrd_;
    case UART_O_LCRH: return lcrh_;
    case UART_O_CTL: return ctl_;
    default: return 0U;
  }
}

void UartModel::Write(kvr_addr off, kvr_int32u v)
{
  switch (off) {
    case UART_O_DR: {
      const kvr_int8u c = static_cast<kvr_int8u>(v & UART_DR_DATA_M);
      if (!TxOn() || stuck || (timed && tx_fifo_.size() >= Depth())) {
        ++lost_writes;
        return;
      }
      if (on_write) on_write(c);
      if (timed) {
        tx_fifo_.push_back(c);
      } else {
        Transmit(c);
      }
      break;
    }
    case UART_O_ECR: rsr_ = 0U; break;
    case UART_O_IBRD: ibrd_ = v & 0xFFFFU; break;
    case UART_O_FBRD: fbrd_ = v & 0x3FU; break;
    case UART_O_LCRH: {
      // The LCRH write makes the divisors take effect.
      lcrh_ = v & 0xFFU;
      div64_ = ibrd_ * 64U + fbrd_;
      const kvr_int32u hz = clock_hz ? clock_hz() : 0U;
      baud = div64_ != 0U ? static_cast<kvr_int32u>((std::uint64_t{hz} * 4U + div64_ / 2U) / div64_) : 0U;
      // Data left beyond the new depth stays; only new characters see the new depth.
      break;
    }
    case UART_O_CTL:
      ctl_ = v & 0xFFFFU;
      configured = TxOn() && RxOn();
      break;
    default: break;
  }
}

}  // namespace host::ti
