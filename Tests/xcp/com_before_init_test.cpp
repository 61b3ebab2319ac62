// Before ComInit no transport is active: a response is sent nowhere, yet it counts as handed
// over, so the next request is not answered with busy. Its own executable, as it needs the
// module state of a fresh start.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

using namespace xt;

TEST(ComOtherInterface, ResponseSentNowhereStillCompletes)
{
  fake::Reset();
  fake::ResetNeighbours();
  EXPECT_EQ(ComGetActiveInterfaceMaxRxLen(), BOOT_COM_RX_MAX_DATA);
  EXPECT_EQ(ComGetActiveInterfaceMaxTxLen(), BOOT_COM_TX_MAX_DATA);
  XcpInit();
  static kvr_int8u request[BOOT_COM_RX_MAX_DATA] = {XCP_CMD_CONNECT, 0x00};
#if (BOOT_CORE_VERSION_1_4_0 > 0)
  XcpPacketReceived(request);
#else
  XcpPacketReceived(request, 2);
#endif
  EXPECT_TRUE(TakeResponses().empty());
  EXPECT_EQ(XcpIsConnected(), KVR_TRUE);

  const tComInterfaceId t = (BOOT_COM_RS232_ENABLE > 0) ? COM_IF_RS232 : (BOOT_COM_USB_ENABLE > 0) ? COM_IF_USB : COM_IF_CAN;
  Send(t, Cmd(XCP_CMD_GET_STATUS));
  EXPECT_EQ(TakeResponses(), std::vector<std::string>{std::string(NameOf(t)) + ":FF 00 00 00 00 00"});
}

}  // namespace
