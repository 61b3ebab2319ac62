/* The serial frame receiver and transmitter shared by every serial transport. */
#include "rs232_frame.h"

uint8_t Rs232FrameReceive(tRs232FrameRx *rx, tRs232FrameReceiveByte receive_byte,
                          tRs232FrameTime time_ms)
{
  if (rx->in_progress == 0U) {
    /* Idle: the next character is taken as a length byte. */
    if (receive_byte(&rx->packet[0]) == 1U) {
      if ((rx->packet[0] > 0U) && (rx->packet[0] <= rx->max_data)) {
        rx->start_time = time_ms();
        rx->rx_length = 0U;
        rx->in_progress = 1U;
      }
    }
    return 0U;
  }
  /* Receiving: rx_length < packet[0] <= max_data, so the byte lands inside the buffer. */
  if (receive_byte(&rx->packet[rx->rx_length + 1U]) == 1U) {
    rx->rx_length++;
    if (rx->rx_length == rx->packet[0]) {
      rx->in_progress = 0U;
      return rx->rx_length;
    }
    return 0U;
  }
  /* Counted as elapsed time, so that a wrap of the millisecond counter cannot stretch or
   * cut short the wait. */
  if ((uint32_t)(time_ms() - rx->start_time) > RS232_CTO_RX_PACKET_TIMEOUT_MS) {
    rx->in_progress = 0U;
  }
  return 0U;
}

uint8_t Rs232FrameTransmit(const uint8_t *data, uint8_t len, tRs232FrameTransmitByte transmit_byte,
                           tRs232FrameService service)
{
  uint8_t all_sent = (transmit_byte(len) == 1U) ? 1U : 0U;
  for (uint16_t i = 0U; i < len; i++) {
    service();
    if (transmit_byte(data[i]) != 1U) {
      all_sent = 0U;
    }
  }
  return all_sent;
}
