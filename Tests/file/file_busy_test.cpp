// The file update inside the whole core (boot, com, xcp, backdoor, file) over the fake port:
// the window closing starts the update, a host's CONNECT during the update is answered busy
// and drops nothing, and after the update the bootloader serves the host again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot.h"
#include "fake_ff.h"
#include "fake_port.h"
#include "host_sim.h"
#include "hook_state.h"
#include "srec_text.h"

namespace {

using filetest::hooks;
using Bytes = fake::Bytes;

std::string File(const std::vector<std::string> &lines)
{
  std::string s;
  for (const std::string &l : lines) s += l + "\n";
  return s;
}

class FileInCore : public testing::Test {
 protected:
  void SetUp() override
  {
    fake::Reset();
    fakefs::Reset();
    filetest::ResetHooks();
    host::AdvancePerSysTickRead(1000U);   // a millisecond at every look at the timer
    fakefs::fs().content = File({srec::Line('3', 0x08008000, srec::Bytes(16)), srec::Line('3', 0x08008010, srec::Bytes(16)),
                                 srec::Line('7', 0x08008000, {})});
    hooks().request = true;
    BootInit();
  }
  // Runs BootTask until the condition holds; false when it never did.
  template <typename F>
  bool RunUntil(F done, int limit = 5000)
  {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      BootTask();
    }
    return done();
  }
};

TEST_F(FileInCore, ConnectDuringTheUpdateIsAnsweredBusyAndDropsNothing)
{
  ASSERT_TRUE(RunUntil([] { return FileIsIdle() == KVR_FALSE; })) << "the closing window starts the update";
  ASSERT_TRUE(RunUntil([] { return !fake::port().nvm_erases.empty(); })) << "erasing";
  const std::size_t nvm_inits = fake::CallsOf({"NvmInit"}).size();
  fake::port().rs232.rx.push_back(Bytes{0xFF, 0x00});
  BootTask();
  ASSERT_FALSE(fake::port().rs232.tx.empty());
  EXPECT_EQ((Bytes{0xFE, 0x10}), fake::port().rs232.tx.back()) << "busy";
  EXPECT_EQ(nvm_inits, fake::CallsOf({"NvmInit"}).size()) << "write buffers kept";
  EXPECT_EQ(KVR_FALSE, FileIsIdle());

  ASSERT_TRUE(RunUntil([] { return FileIsIdle() == KVR_TRUE; }));
  EXPECT_TRUE(hooks().errors.empty());
  EXPECT_EQ(2u, fake::port().nvm_writes.size());
  EXPECT_EQ(1, hooks().completed);
  // The fake refuses to start the program: the bootloader stays and serves the host.
  fake::port().rs232.rx.push_back(Bytes{0xFF, 0x00});
  BootTask();
  ASSERT_FALSE(fake::port().rs232.tx.empty());
  EXPECT_EQ(0xFF, fake::port().rs232.tx.back().at(0)) << "connected after the update";
}

TEST_F(FileInCore, FailedUpdateLeavesTheBootloaderServingWithoutAnotherStart)
{
  fake::port().nvm_erase_result = KVR_FALSE;
  ASSERT_TRUE(RunUntil([] { return !hooks().errors.empty(); }));
  EXPECT_EQ(std::vector<int>{5}, hooks().errors);
  for (int i = 0; i < 3000; ++i) BootTask();
  EXPECT_TRUE(fake::CallsOf({"CpuStartUserProgram"}).empty()) << "no start attempt after the failure";
  EXPECT_EQ(1, fakefs::fs().opens) << "no second update";
  fake::port().rs232.rx.push_back(Bytes{0xFF, 0x00});
  BootTask();
  ASSERT_FALSE(fake::port().rs232.tx.empty());
  EXPECT_EQ(0xFF, fake::port().rs232.tx.back().at(0));
}

}  // namespace
