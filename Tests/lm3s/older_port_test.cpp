// The LM3S port built for the older core generation (EK-LM3S8962 configuration): requests
// without their length, the board's layout table from 0x4000, no start hook.
#include <gtest/gtest.h>

#include <vector>

#include "lm3s_chip.h"
#include "flash.h"

namespace {

// Counted by the ComFree defined at the end of the file and zeroed for each test, so a test can
// expect an exact number.
int com_frees;

class Lm3sOlderPort : public Lm3sChip {
 protected:
  void SetUp() override
  {
    Lm3sChip::SetUp();
    com_frees = 0;
  }
};

TEST_F(Lm3sOlderPort, RequestsArriveWithoutTheirLengthAndNeverPastTheBuffer)
{
  Rs232Init();
  auto &rx = host::ti::Uart0().rx;
  // Lengths 0 and 65 fall just outside what the 64-byte buffer can hold, so both are skipped and 3
  // opens the only valid frame, FF 00 11.
  for (kvr_int8u b : {0, 65, 3, 0xFF, 0x00, 0x11}) rx.push_back(b);
  static kvr_int8u packet[64];
  int delivered = 0;
  // Fifty calls outnumber the six queued bytes, so a frame reported twice would raise the count
  // above 1.
  for (int i = 0; i < 50; ++i) delivered += (Rs232ReceivePacket(packet) == KVR_TRUE) ? 1 : 0;
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(packet[0], 0xFF);
  EXPECT_EQ(packet[2], 0x11);
}

TEST_F(Lm3sOlderPort, CharacterThatCannotBeQueuedStopsInTheAssertion)
{
  Rs232Init();
  host::ti::Uart0().stuck = true;
  kvr_int8u res[1] = {0xFF};
  EXPECT_THROW(Rs232TransmitPacket(res, 1), host::AssertionFailed);
}

TEST_F(Lm3sOlderPort, BoardLayoutStartsAtSixteenKilobytes)
{
  EXPECT_EQ(NvmGetUserProgBaseAddress(), 0x4000U);
  EXPECT_EQ(NvmErase(0x3FFFU, 1U), KVR_FALSE) << "bootloader area";
  flash_->ResetCounter();
  EXPECT_EQ(NvmErase(0x4000U, 1U), KVR_TRUE);
  // One byte erases the whole 8 KB row in 1 KB units, hence 8 operations.
  EXPECT_EQ(flash_->Operations(), 8U);
}

TEST_F(Lm3sOlderPort, ValidProgramStartsWithoutAnyBoardDecision)
{
  SealedProgram(0x4000U, 0x40F5U);
  CpuInit();
  try {
    CpuStartUserProgram();
    // The host reports the jump as an exception, so reaching this line means that
    // CpuStartUserProgram returned.
    FAIL() << "not started";
  } catch (const host::ProgramStarted &e) {
    EXPECT_EQ(e.entry, 0x40F5U);
  }
  EXPECT_EQ(host::VectorTableOffset(), 0x4000U);
  EXPECT_EQ(com_frees, 1);
}

}  // namespace

void ComFree(void) { ++com_frees; }
