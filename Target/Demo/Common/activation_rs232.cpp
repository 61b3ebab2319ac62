/* Serial activation receiver of the demo programs, on the bootloader's serial frame receiver. */
#include "activation_rs232.h"

namespace {
/* XCP CONNECT command and its normal mode. */
constexpr uint8_t kXcpConnect = 0xFFU;
constexpr uint8_t kXcpConnectModeNormal = 0x00U;
} /* namespace */

void ActivationRs232Init(tActivationRs232 *rx)
{
  for (uint32_t i = 0U; i < sizeof(rx->xcpCtoReqPacket); ++i)
  {
    rx->xcpCtoReqPacket[i] = 0U;
  }
  rx->frame = tRs232FrameRx{rx->xcpCtoReqPacket, ACTIVATION_RS232_RX_MAX_DATA, 0U, 0U, 0U};
}

bool ActivationRs232Check(tActivationRs232 *rx, tConnectTest test, tRs232FrameReceiveByte receive_byte,
                          tRs232FrameTime time_ms)
{
  const uint8_t len = Rs232FrameReceive(&rx->frame, receive_byte, time_ms);
  if (len == 0U)
  {
    return false;
  }
  const uint8_t *packet = &rx->xcpCtoReqPacket[1];
  if (packet[0] != kXcpConnect)
  {
    return false;
  }
  return (test == tConnectTest::kLength) ? (len == 2U) : (packet[1] == kXcpConnectModeNormal);
}
