/* The CONNECT tests of the demo programs' CAN activation. */
#include "can_activation.h"

namespace {
constexpr uint8_t kXcpConnect = 0xFFU;
constexpr uint8_t kXcpConnectModeNormal = 0x00U;
constexpr uint8_t kConnectDlc = 2U;

bool IdentifierMatches(uint32_t rx_id, const tCanActivationFrame *frame)
{
  if ((rx_id & CAN_ACTIVATION_EXT_ID_FLAG) != 0U) {
    return (frame->extended == 1U) && (frame->id == (rx_id & ~CAN_ACTIVATION_EXT_ID_FLAG));
  }
  return (frame->extended == 0U) && (frame->id == rx_id);
}

/* Byte i as a receiver with a cleared buffer sees it: 0 when the frame did not carry it. */
uint8_t Carried(const tCanActivationFrame *frame, uint8_t i)
{
  return (i < frame->dlc) ? frame->data[i] : 0U;
}
} /* namespace */

bool CanActivationIsConnect(tCanConnectTest test, uint32_t rx_id, const tCanActivationFrame *frame)
{
  switch (test) {
    case tCanConnectTest::kIdentifierDlc2:
      return IdentifierMatches(rx_id, frame) && (frame->data[0] == kXcpConnect) && (frame->dlc == kConnectDlc);
    case tCanConnectTest::kDlc2:
      return (frame->data[0] == kXcpConnect) && (frame->dlc == kConnectDlc);
    case tCanConnectTest::kBytesFf00:
      return (Carried(frame, 0U) == kXcpConnect) && (Carried(frame, 1U) == kXcpConnectModeNormal);
  }
  return false;
}
