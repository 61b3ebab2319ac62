// The LM3S port over the host models: flash steps through the TI flash routines on a
// simulated 256 KB NOR flash (1 KB erase units, word programming), the serial transport
// on UART0, and the start of the user program.
#include <gtest/gtest.h>

#include <vector>

#include "cortexm.h"
#include "lm3s_chip.h"
#include "flash.h"

namespace {

int start_hook_calls;
// Answer of CpuUserProgramStartHook. SetUp puts it back to KVR_TRUE, so a test that refuses the
// start does not affect the next one.
kvr_bool start_hook_result = KVR_TRUE;
int com_frees;
int deferred_inits;

class Lm3sPort : public Lm3sChip {
 protected:
  void SetUp() override
  {
    // The base fixture goes first because it prepares the simulated chip and flash; the counters
    // below belong to this file and would otherwise carry over from the previous test.
    Lm3sChip::SetUp();
    start_hook_calls = 0;
    start_hook_result = KVR_TRUE;
    com_frees = 0;
    deferred_inits = 0;
  }
};

// ---- flash ----

struct EraseCase {
  kvr_addr addr;
  kvr_int32u len;
  kvr_bool ok;
  std::uint64_t units;  // erase operations expected
  const char *what;
};

class Lm3sErase : public Lm3sPort, public ::testing::WithParamInterface<EraseCase> {};

TEST_P(Lm3sErase, EraseCoversWholeRowsInOneKilobyteUnits)
{
  const EraseCase &c = GetParam();
  flash_->ResetCounter();
  EXPECT_EQ(NvmErase(c.addr, c.len), c.ok) << c.what;
  // Checked for refused ranges too: a count of 0 shows that the range was rejected as a whole
  // before its first row was erased.
  EXPECT_EQ(flash_->Operations(), c.units) << c.what;
  EXPECT_TRUE(flash_->IsErased(0, 0x8000)) << "bootloader area untouched";
}

// Rows below 0x20000 are 8 KB and the one at 0x20000 is 32 KB. Two bytes from 0x1FFFF touch the
// last small row and the large one, so 8 + 32 = 40 units; the user area of 0x38000 bytes is 224
// KB, so 224 units. In the last case start plus length is 0x100 in 32 bits, which a plain
// comparison of the end with the flash limit would accept.
INSTANTIATE_TEST_SUITE_P(
    Ranges, Lm3sErase,
    ::testing::Values(EraseCase{0x8000U, 1U, KVR_TRUE, 8U, "one byte of the first 8 KB row"},
                      EraseCase{0x20000U, 1U, KVR_TRUE, 32U, "one byte of the 32 KB row at 0x20000"},
                      EraseCase{0x1FFFFU, 2U, KVR_TRUE, 40U, "two rows across 0x20000"},
                      EraseCase{0x8000U, 0x38000U, KVR_TRUE, 224U, "the whole user area"},
                      EraseCase{0x7FFFU, 2U, KVR_FALSE, 0U, "starts in the bootloader"},
                      EraseCase{0x3FFFFU, 2U, KVR_FALSE, 0U, "ends past the flash"},
                      EraseCase{0x8000U, 0U, KVR_FALSE, 0U, "length 0"},
                      EraseCase{0xFFFFFF00U, 0x200U, KVR_FALSE, 0U, "wraps past 2^32"}));

TEST_F(Lm3sPort, ProgrammedImageCarriesItsSignatureAndVerifies)
{
  std::vector<kvr_int8u> image(1500);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<kvr_int8u>(i * 13U + 1U);
  ASSERT_EQ(NvmErase(0x8000U, image.size()), KVR_TRUE);
  // Steps of 62 bytes are not a multiple of the 4-byte flash word, so later writes start off a
  // word boundary, the second at 0x803E. The 25th and last write carries the remaining 12 bytes.
  for (std::size_t off = 0; off < image.size(); off += 62U) {
    const kvr_int32u n = static_cast<kvr_int32u>(std::min<std::size_t>(62U, image.size() - off));
    ASSERT_EQ(NvmWrite(0x8000U + off, n, &image[off]), KVR_TRUE);
  }
  EXPECT_EQ(NvmVerifyChecksum(), KVR_FALSE) << "nothing sealed yet";
  // NvmDone both programs what is still buffered and adds the signature, so the flash contents can
  // only be compared after it.
  ASSERT_EQ(NvmDone(), KVR_TRUE);
  kvr_int32u sum = 0;
  // The loop visits every word up to the signature but adds only eight: 0x8000 to 0x8018 and
  // 0x80F0. The unsigned sum wraps modulo 2^32, which is what lets a signature bring it to 0.
  for (kvr_addr a = 0x8000U; a < 0x8000U + 0xF4U; a += 4U) {
    if (a < 0x801CU || a == 0x80F0U) sum += MemRead32(a);
  }
  EXPECT_EQ(sum, 0U) << "words 0 to 6 and the signature at 0xF0 sum to 0";
  for (std::size_t i = 0; i < image.size(); ++i) {
    // The signature replaces the image's own bytes 0xF0 to 0xF3, so these four are left out of the
    // comparison.
    if (i < 0xF0U || i >= 0xF4U) {
      ASSERT_EQ(flash_->At(0x8000U + i), image[i]) << i;
    }
  }
  EXPECT_EQ(NvmVerifyChecksum(), KVR_TRUE);
}

TEST_F(Lm3sPort, WordThatDoesNotReadBackFailsTheBlock)
{
  // A word already programmed cannot take new bits: the write fails at programming time.
  ASSERT_TRUE(flash_->Program32(0x8204U, 0x00000000U));
  kvr_int8u data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(NvmWrite(0x8200U, 8U, data), KVR_TRUE);  // buffered
  // Bytes 5 to 8 belong at 0x8204, where every bit is already 0. NOR programming cannot turn a 0
  // back into a 1, so the error surfaces only here, when the buffer goes to flash.
  EXPECT_EQ(NvmDone(), KVR_FALSE);
}

TEST_F(Lm3sPort, BlockOutsideTheLayoutTableIsNeverProgrammed)
{
  // A block that names the bootloader's own flash, or flash past the user area.
  static tFlashBlockInfo stray;
  // Zeros would clear bits in erased flash, so a stray write would show in the erased check at the
  // end.
  std::fill(std::begin(stray.data), std::end(stray.data), 0x00U);
  // The start of the bootloader, an address 512 bytes below the user area, and the first address
  // past the 256 KB flash.
  for (kvr_addr base : {0x0U, 0x7E00U, 0x40000U}) {
    SCOPED_TRACE(base);
    stray.base_addr = base;
    flash_->ResetCounter();
    // Calling the programming step directly bypasses NvmWrite, so the refusal has to come from
    // this function's own check of the block address.
    EXPECT_EQ(FlashProgramUnits(&stray, 0U, FLASH_WRITE_BLOCK_SIZE), KVR_FALSE);
    EXPECT_EQ(flash_->Operations(), 0U);
  }
  EXPECT_TRUE(flash_->IsErased(0, 0x8000)) << "bootloader area untouched";
}

TEST_F(Lm3sPort, ErasedAreaNeverVerifies)
{
  EXPECT_EQ(NvmVerifyChecksum(), KVR_FALSE);
}

// ---- serial transport ----

void Feed(std::initializer_list<kvr_int8u> bytes)
{
  for (kvr_int8u b : bytes) host::ti::Uart0().rx.push_back(b);
}

TEST_F(Lm3sPort, SerialFramesOfOneTo64BytesAreDeliveredOthersDropped)
{
  Rs232Init();
  // The rate the divisors give on the UART model, within a tenth of a per cent.
  EXPECT_NEAR(host::ti::Uart0().baud, 57600.0, 57.6);
  static kvr_int8u packet[64];
  kvr_int8u len = 0;
  // Length bytes 0 and 65 are dropped; the receiver stays in step for the next frames.
  Feed({0, 65, 64});
  host::ti::Uart0().rx.insert(host::ti::Uart0().rx.end(), 64, 0x33);
  Feed({2, 0xFF, 0x00});
  std::vector<kvr_int8u> got;
  // Polling continues well past the 70 queued bytes, so late or repeated frames would also be
  // collected.
  for (int i = 0; i < 200; ++i) {
    if (Rs232ReceivePacket(packet, &len) == KVR_TRUE) got.push_back(len);
  }
  EXPECT_EQ(got, std::vector<kvr_int8u>({64, 2}));
  // The buffer is shared by both frames; these bytes come from the second one, which replaced the
  // first 0x33 values.
  EXPECT_EQ(packet[0], 0xFF);
  EXPECT_EQ(packet[1], 0x00);
}

TEST_F(Lm3sPort, SerialResponseIsLengthThenBytes)
{
  Rs232Init();
  kvr_int8u res[3] = {0xFF, 0x10, 0x00};
  Rs232TransmitPacket(res, 3);
  EXPECT_EQ(host::ti::Uart0().tx, std::vector<kvr_int8u>({3, 0xFF, 0x10, 0x00}));
}

TEST_F(Lm3sPort, StuckTransmitterOrOversizedResponseStopsInTheAssertion)
{
  Rs232Init();
  kvr_int8u res[65] = {};
  // The transmitter still works at this point, so only the length of 65 can trigger the assertion.
  // The next call has a valid length and fails because of the stuck transmitter.
  EXPECT_THROW(Rs232TransmitPacket(res, 65), host::AssertionFailed);
  host::ti::Uart0().stuck = true;
  EXPECT_THROW(Rs232TransmitPacket(res, 1), host::AssertionFailed);
}

// ---- start of the user program ----

TEST_F(Lm3sPort, ValidProgramStartsWithItsVectorTableAndInterruptsOn)
{
  // The entry address is odd because Cortex-M marks Thumb code with bit 0; the instruction address
  // is 0x80F4, right after the signature word at 0x80F0.
  SealedProgram(0x8000U, 0x80F5U);
  CpuInit();
  // The timer has to be started here, or the later check that SysTick is stopped would prove
  // nothing.
  TimerInit();
  try {
    CpuStartUserProgram();
    FAIL() << "the program was not started";
  } catch (const host::ProgramStarted &e) {
    EXPECT_EQ(e.entry, 0x80F5U);
  }
  EXPECT_EQ(host::VectorTableOffset(), 0x8000U);
  EXPECT_FALSE(host::IrqMasked());
  EXPECT_FALSE(test_clock::Running()) << "SysTick stopped";
  EXPECT_EQ(start_hook_calls, 1);
  EXPECT_EQ(com_frees, 1);
  EXPECT_EQ(deferred_inits, 0);
}

TEST_F(Lm3sPort, RefusingHookOrInvalidProgramLeavesEverythingRunningAndStartsTheNetwork)
{
  CpuInit();
  TimerInit();
  CpuStartUserProgram();  // erased: no signature
  // An invalid signature ends the attempt before the hook is asked.
  EXPECT_EQ(start_hook_calls, 0);
  EXPECT_EQ(deferred_inits, 1);
  SealedProgram(0x8000U, 0x80F5U);
  start_hook_result = KVR_FALSE;
  CpuStartUserProgram();
  EXPECT_EQ(start_hook_calls, 1);
  // The counters run on across both attempts: one deferred start for the missing signature and one
  // for the refusing hook.
  EXPECT_EQ(deferred_inits, 2);
  EXPECT_EQ(com_frees, 0);
  EXPECT_TRUE(host::IrqMasked());
  EXPECT_TRUE(test_clock::Running());
  EXPECT_EQ(host::VectorTableOffset(), 0U);
}

}  // namespace

// These definitions stand outside the unnamed namespace because the port code links to them by
// name; inside it they would have internal linkage.
kvr_bool CpuUserProgramStartHook(void)
{
  ++start_hook_calls;
  return start_hook_result;
}
void ComFree(void) { ++com_frees; }
void ComDeferredInit(void) { ++deferred_inits; }
