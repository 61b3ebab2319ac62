// Communication dispatch: initialisation order, the poll order of one pass, the packet
// sizes of the active interface before and after the first request, the answer route.
#include <gtest/gtest.h>

#include "harness.h"

namespace {

using namespace xt;

// Listed in the order in which ComTask polls; the one-pass test builds its expected calls from
// this order.
const tComInterfaceId kAll[] = {COM_IF_CAN, COM_IF_RS232, COM_IF_USB, COM_IF_NET};

// The CONNECT response a transport should give: MaxRx in one byte, then MaxTx in two, low byte
// first. For USB with 63 both ways this is "USB:FF 10 00 3F 3F 00 01 01"; a MaxTx of 256 would
// give 00 01 in the two bytes.
std::string ConnectAnswer(tComInterfaceId t)
{
  return std::string(NameOf(t)) + ":" +
         Hex({0xFF, 0x10, 0x00, static_cast<kvr_int8u>(MaxRx(t)), static_cast<kvr_int8u>(MaxTx(t)),
              static_cast<kvr_int8u>(MaxTx(t) >> 8), 0x01, 0x01});
}

// The transport ComInit initialises last (the network is never started there).
tComInterfaceId LastInitialised()
{
  // Tests the transports in reverse order of initialisation, so the first enabled one found is the
  // last one started.
  if (BOOT_COM_USB_ENABLE > 0) return COM_IF_USB;
  if (BOOT_COM_RS232_ENABLE > 0) return COM_IF_RS232;
  return COM_IF_CAN;
}

// What the network's call-back does: a request straight into the slave, no transport chosen.
void Direct(const Bytes &request)
{
  // The request must fit into BOOT_COM_RX_MAX_DATA bytes. The buffer is static, so bytes of an
  // earlier, longer request stay behind a shorter one.
  static kvr_int8u buffer[BOOT_COM_RX_MAX_DATA];
  std::copy(request.begin(), request.end(), buffer);
#if (BOOT_CORE_VERSION_1_4_0 > 0)
  // This variant of the slave takes no length, so it is given the buffer alone.
  XcpPacketReceived(buffer);
#else
  XcpPacketReceived(buffer, static_cast<kvr_int8u>(request.size()));
#endif
}

class Com : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
};

TEST_F(Com, InitStartsTransportsInOrderCanRs232UsbAndNotTheNetwork)
{
  std::vector<std::string> expected;
  if (BOOT_COM_CAN_ENABLE > 0) expected.push_back("CanInit");
  if (BOOT_COM_RS232_ENABLE > 0) expected.push_back("Rs232Init");
  if (BOOT_COM_USB_ENABLE > 0) expected.push_back("UsbInit");
  // Reads the calls recorded while SetUp ran Start. The network's two init functions are in the
  // filter so that a call to either would show as an extra entry.
  EXPECT_EQ(fake::CallsOf({"CanInit", "Rs232Init", "UsbInit", "NetInit", "NetDeferredInit"}), expected);
}

TEST_F(Com, OnePassAnswersEachTransportBeforePollingTheNext)
{
  std::vector<std::string> order, answers;
  for (tComInterfaceId t : kAll) {
    // The network has not been started, so it gets no request; it is still polled, which is why
    // its receive call alone is added after the loop.
    if (!Enabled(t) || t == COM_IF_NET) continue;
    TransportOf(t).rx.push_back(Connect());
    const std::string n = (t == COM_IF_CAN) ? "Can" : (t == COM_IF_RS232) ? "Rs232" : "Usb";
    order.push_back(n + "ReceivePacket");
    order.push_back(n + "TransmitPacket");
    answers.push_back(ConnectAnswer(t));
  }
  if (BOOT_COM_NET_ENABLE > 0) order.push_back("NetReceivePacket");
  // Drops the calls made during initialisation, leaving those of the single pass.
  fake::port().calls.clear();
  ComTask();
  EXPECT_EQ(fake::CallsOf({"CanReceivePacket", "CanTransmitPacket", "Rs232ReceivePacket", "Rs232TransmitPacket",
                           "UsbReceivePacket", "UsbTransmitPacket", "NetReceivePacket", "NetTransmitPacket"}),
            order);
  EXPECT_EQ(TakeResponses(), answers);
}

TEST_F(Com, PassWithoutRequestsPollsEveryTransportAndAnswersNothing)
{
  fake::port().calls.clear();
  ComTask();
  std::vector<std::string> polled;
  if (BOOT_COM_CAN_ENABLE > 0) polled.push_back("CanReceivePacket");
  if (BOOT_COM_RS232_ENABLE > 0) polled.push_back("Rs232ReceivePacket");
  if (BOOT_COM_USB_ENABLE > 0) polled.push_back("UsbReceivePacket");
  if (BOOT_COM_NET_ENABLE > 0) polled.push_back("NetReceivePacket");
  // Compares the whole call log, unfiltered, so an idle pass that transmitted or called another
  // port function would fail.
  EXPECT_EQ(fake::port().calls, polled);
  EXPECT_TRUE(TakeResponses().empty());
}

TEST_F(Com, SizesBeforeFirstRequestAreThoseOfLastInitialisedTransport)
{
  const tComInterfaceId last = LastInitialised();
  EXPECT_EQ(ComGetActiveInterfaceMaxRxLen(), MaxRx(last));
  EXPECT_EQ(ComGetActiveInterfaceMaxTxLen(), MaxTx(last));
  // Goes round ComTask and selects no transport, so the answer shows which interface was active
  // already.
  Direct(Connect());
  EXPECT_EQ(TakeResponses(), std::vector<std::string>{ConnectAnswer(last)});
}

TEST_F(Com, RequestMakesItsTransportTheActiveInterface)
{
  for (tComInterfaceId t : kAll) {
    if (!Enabled(t) || t == COM_IF_NET) continue;
    Send(t, Cmd(XCP_CMD_GET_STATUS));  // unanswered, but it selects the transport
    EXPECT_EQ(ComGetActiveInterfaceMaxRxLen(), MaxRx(t)) << NameOf(t);
    EXPECT_EQ(ComGetActiveInterfaceMaxTxLen(), MaxTx(t)) << NameOf(t);
    Direct(Connect());
    EXPECT_EQ(TakeResponses(), std::vector<std::string>{ConnectAnswer(t)}) << NameOf(t);
    // Ends the session, so that the GET_STATUS of the next round goes unanswered again and only
    // the CONNECT answer is collected there.
    Direct(Cmd(XCP_CMD_DISCONNECT));
    TakeResponses();
  }
}

TEST_F(Com, FreeReleasesOnlyUsb)
{
  fake::port().calls.clear();
  ComFree();
  EXPECT_EQ(fake::port().calls, (BOOT_COM_USB_ENABLE > 0) ? std::vector<std::string>{"UsbFree"}
                                                          : std::vector<std::string>{});
}

#if (BOOT_COM_USB_ENABLE > 0) && (BOOT_COM_CAN_ENABLE == 0) && (BOOT_COM_RS232_ENABLE == 0)
TEST_F(Com, UsbOnlyBoardReports63BeforeAndAfterFirstRequestDespiteCanSizes)
{
  // 63 data bytes and the length byte in front of them fill one 64-byte bulk packet.
  EXPECT_EQ(ComGetActiveInterfaceMaxRxLen(), 63U);
  Send(COM_IF_USB, Connect());
  EXPECT_EQ(ComGetActiveInterfaceMaxRxLen(), 63U);
  EXPECT_EQ(ComGetActiveInterfaceMaxTxLen(), 63U);
  EXPECT_EQ(TakeResponses(), std::vector<std::string>{"USB:FF 10 00 3F 3F 00 01 01"});
}
#endif

#if (BOOT_COM_NET_ENABLE > 0)
TEST_F(Com, DeferredInitStartsNetworkOnceAndAnswersTcpOnTcp)
{
  ComDeferredInit();
  ComDeferredInit();
  // Both calls are passed on to NetDeferredInit, and NetInit is not used.
  EXPECT_EQ(fake::CallsOf({"NetInit", "NetDeferredInit"}),
            (std::vector<std::string>{"NetDeferredInit", "NetDeferredInit"}));
  // The deferred init alone makes the network the active interface, before a request has come in
  // over it.
  EXPECT_EQ(ComGetActiveInterfaceMaxRxLen(), BOOT_COM_NET_RX_MAX_DATA);
  fake::neighbours().net.rx.push_back(Connect());
  ComTask();
  EXPECT_EQ(TakeResponses(), std::vector<std::string>{ConnectAnswer(COM_IF_NET)});
}

#if (BOOT_COM_RS232_ENABLE > 0) && (BOOT_COM_DEFERRED_INIT_ENABLE > 0)
TEST_F(Com, ProgramResetThatCannotStartAnswersAskingHostThenNetworkTakesOver)
{
  // The port starts the deferred network when it cannot start the program; the RS232 host
  // that sent PROGRAM_RESET still gets its answer.
  Send(COM_IF_RS232, Connect());
  TakeResponses();
  fake::port().calls.clear();
  Send(COM_IF_RS232, Cmd(XCP_CMD_PROGRAM_RESET));
  EXPECT_EQ(fake::CallsOf({"CpuStartUserProgram", "NetDeferredInit"}),
            (std::vector<std::string>{"CpuStartUserProgram", "NetDeferredInit"}));
  // NetDeferredInit ran while the reset was being handled, yet the answer must still go to the
  // interface the request came from.
  EXPECT_EQ(TakeResponses(), std::vector<std::string>{"RS232:FF"});
  // No CONNECT is sent over the network: the session opened over RS232 is still there, so
  // GET_STATUS gets a positive answer, now on NET.
  fake::neighbours().net.rx.push_back(Cmd(XCP_CMD_GET_STATUS));
  ComTask();
  EXPECT_EQ(TakeResponses(), std::vector<std::string>{"NET:FF 00 00 00 00 00"});
}
#endif

TEST_F(Com, ProgramResetOverTcpThatCannotStartAnsweredOnTcp)
{
  ComDeferredInit();
  fake::neighbours().net.rx.push_back(Connect());
  fake::neighbours().net.rx.push_back(Cmd(XCP_CMD_PROGRAM_RESET));
  // A pass takes one request from the network, so the two queued requests need two passes.
  ComTask();
  ComTask();
  EXPECT_EQ(TakeResponses(), (std::vector<std::string>{ConnectAnswer(COM_IF_NET), "NET:FF"}));
}
#endif

}  // namespace
