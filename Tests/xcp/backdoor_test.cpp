// The backdoor window on the millisecond timer (one millisecond per BootTask pass):
// the pass at which the user program starts for each window, a host holding it open, the
// file update taking the place of the start, the deferred network restarting it, and a
// program that cannot start leaving the bootloader serving XCP.
#include <gtest/gtest.h>

#include "harness.h"
#include "host_sim.h"

namespace {

using namespace xt;

// Every test begins with a fresh boot and a program that can start. The clock moves one
// millisecond per BootTask pass, so a pass number is also the time in milliseconds since boot.
class BackDoor : public ::testing::Test {
 protected:
  void Boot(const std::function<void()> &configure = {})
  {
    Start(configure);
    ValidProgram(true);
  }
  void SetUp() override { Boot(); }

  static void ValidProgram(bool valid)
  {
    // The checksum result and the outcome of the start change together, so a program is either
    // fully startable or not at all.
    fake::port().nvm_checksum_result = valid ? KVR_TRUE : KVR_FALSE;
    fake::port().start_program_succeeds = valid;
  }

  // Runs BootTask passes up to `last`; `at` runs before a pass. Returns the pass on which the
  // user program started, or 0.
  int RunTo(int last, const std::function<void(int)> &at = {})
  {
    // `last` is an absolute pass number, not a count: pass survives between calls, so RunTo(10000)
    // followed by RunTo(20000) runs 10000 more passes. `at` sees the clock before this pass
    // advances it.
    while (pass < last) {
      ++pass;
      if (at) at(pass);
      host::AdvanceMs(1U);  // one millisecond per pass
      try {
        BootTask();
      } catch (const host::ProgramStarted &) {
        // The simulated start leaves BootTask as an exception, which is how a successful start is
        // told from a failed attempt that simply returns.
        return pass;
      }
    }
    return 0;
  }

  // Counts attempts, including those that fail and return to the bootloader.
  static int Starts()
  {
    return static_cast<int>(fake::CallsOf({"CpuStartUserProgram"}).size());
  }

  int pass = 0;
};

TEST_F(BackDoor, ProgramStartsOnFirstPassAtWhichWindowHasPassed)
{
  // The ten spare passes make a slightly late start show up as a wrong pass number instead of 0.
  EXPECT_EQ(RunTo(EXPECTED_WINDOW_MS + 10), EXPECTED_WINDOW_MS);
  EXPECT_EQ(TimerGet(), static_cast<kvr_int32u>(EXPECTED_WINDOW_MS));
  EXPECT_EQ(Starts(), 1);
#if (BOOT_FILE_SYS_ENABLE > 0)
  EXPECT_EQ(fake::CallsOf({"FileHandleFirmwareUpdateRequest", "CpuStartUserProgram"}),
            (std::vector<std::string>{"FileHandleFirmwareUpdateRequest", "CpuStartUserProgram"}))
      << "the board is asked for a file update first";
#endif
}

#if (BOOT_CORE_VERSION_1_4_0 == 0) && (BOOT_COM_USB_ENABLE > 0)
TEST_F(BackDoor, UsbDriverExtensionMakesWindow2500ms)
{
  // Boots a second time with the driver's init call-back in place; pass is still 0, as SetUp runs
  // no passes.
  Boot([] {
    fake::port().usb.on_init = [] {
      if (BackDoorGetExtension() < 2000U) BackDoorSetExtension(2000U);
    };
  });
  EXPECT_EQ(RunTo(5000), 500 + 2000);
}
#endif

#if (BOOT_CORE_VERSION_1_4_0 == 0)
TEST_F(BackDoor, ExtensionReadsBackAsSet)
{
  BackDoorSetExtension(2000U);
  EXPECT_EQ(BackDoorGetExtension(), 2000U);
}

TEST_F(BackDoor, RestartAfterWindowClosedHasNoEffect)
{
  // The failing start uses up the one attempt and closes the window. Making the program valid
  // afterwards means that a second attempt would end RunTo with a pass number.
  ValidProgram(false);
  EXPECT_EQ(RunTo(EXPECTED_WINDOW_MS), 0);
  EXPECT_EQ(Starts(), 1);
  BackDoorRestartTimer();
  ComDeferredInit();
  ValidProgram(true);
  EXPECT_EQ(RunTo(EXPECTED_WINDOW_MS * 3 + 20000), 0) << "no second start attempt";
  EXPECT_EQ(Starts(), 1);
}
#endif

#if (BOOT_COM_NET_ENABLE > 0)
TEST_F(BackDoor, DeferredInitRestartsWindowFromItsCall)
{
  EXPECT_EQ(RunTo(10000, [](int p) {
              // `at` runs before the clock advances, so at pass 101 the time is still 100. The
              // window counts anew from there, 500 + 10000 ms, and the start falls on pass 10600,
              // within the second RunTo.
              if (p == 101) ComDeferredInit();  // 100 ms after BackDoorInit
            }),
            0);
  EXPECT_EQ(RunTo(20000), 100 + 500 + 10000);
}
#endif

TEST_F(BackDoor, ConnectedHostHoldsWindowOpenUntilDisconnect)
{
  const tComInterfaceId via = Primary();
  EXPECT_EQ(RunTo(EXPECTED_WINDOW_MS + 5000, [&](int p) {
              if (p == 10) TransportOf(via).rx.push_back(Connect());
            }),
            0);
  EXPECT_EQ(Starts(), 0);
  // Drops the CONNECT answer, so that the last check sees the DISCONNECT answer alone.
  TakeResponses();
  const int disconnect_at = pass + 1;
  EXPECT_EQ(RunTo(pass + 10, [&](int p) {
              if (p == disconnect_at) TransportOf(via).rx.push_back(Cmd(XCP_CMD_DISCONNECT));
            }),
            disconnect_at)
      << "the check after the DISCONNECT in the same pass closes the window";
  EXPECT_EQ(TakeResponses(), std::vector<std::string>{std::string(NameOf(via)) + ":FF"});
}

TEST_F(BackDoor, DisconnectWithinWindowLetsItEndOnTime)
{
  const tComInterfaceId via = Primary();
  // Both requests fall inside the window, and the DISCONNECT at pass 50 does not restart it: the
  // program starts on the same pass as without a host.
  EXPECT_EQ(RunTo(EXPECTED_WINDOW_MS + 10, [&](int p) {
              if (p == 5) TransportOf(via).rx.push_back(Connect());
              if (p == 50) TransportOf(via).rx.push_back(Cmd(XCP_CMD_DISCONNECT));
            }),
            EXPECTED_WINDOW_MS);
}

#if (BOOT_FILE_SYS_ENABLE > 0)
TEST_F(BackDoor, RequestedFileUpdateReplacesProgramStart)
{
  fake::neighbours().file_update_requested = KVR_TRUE;
  EXPECT_EQ(RunTo(EXPECTED_WINDOW_MS * 4), 0);
  EXPECT_EQ(fake::CallsOf({"FileHandleFirmwareUpdateRequest", "CpuStartUserProgram"}),
            std::vector<std::string>{"FileHandleFirmwareUpdateRequest"});
  // XCP and the update exclude each other.
  Send(Primary(), Connect());
  // FE marks an error response: the CONNECT is refused while the update is under way.
  EXPECT_EQ(TakeResponses(), std::vector<std::string>{std::string(NameOf(Primary())) + ":FE 10"});
}

TEST_F(BackDoor, FailedFileUpdateLeavesBootloaderWithoutSecondStart)
{
  fake::neighbours().file_update_requested = KVR_TRUE;
  EXPECT_EQ(RunTo(EXPECTED_WINDOW_MS + 5), 0);
  fake::neighbours().file_idle = KVR_TRUE;  // the update ended in an error
  EXPECT_EQ(RunTo(EXPECTED_WINDOW_MS * 4), 0);
  EXPECT_EQ(Starts(), 0);
  Send(Primary(), Connect());
  EXPECT_EQ(TakeResponses().size(), 1U);
  EXPECT_EQ(XcpIsConnected(), KVR_TRUE);
}
#endif

TEST_F(BackDoor, ProgramThatCannotStartLeavesBootloaderServingConnect)
{
  ValidProgram(false);
  EXPECT_EQ(RunTo(EXPECTED_WINDOW_MS * 10), 0);
  EXPECT_EQ(Starts(), 1) << "one attempt when the window closes, none after";
  const tComInterfaceId via = Primary();
  Send(via, Connect());
  // The sixth byte is the high half of MaxTx, written here as 0, so the expected text fits a
  // primary transport with a MaxTx of up to 255.
  EXPECT_EQ(TakeResponses(),
            std::vector<std::string>{std::string(NameOf(via)) + ":" +
                                     Hex({0xFF, 0x10, 0x00, static_cast<kvr_int8u>(MaxRx(via)),
                                          static_cast<kvr_int8u>(MaxTx(via)), 0x00, 0x01, 0x01})});
  Send(via, Cmd(XCP_CMD_DISCONNECT));
  EXPECT_EQ(RunTo(pass + 3000), 0) << "a closed window stays closed after DISCONNECT";
  ValidProgram(true);
  // The DISCONNECT ended the session, so a new CONNECT comes before the reset, which now reaches a
  // program that can start.
  Send(via, Connect());
  EXPECT_THROW(Send(via, Cmd(XCP_CMD_PROGRAM_RESET)), host::ProgramStarted);
}

}  // namespace
