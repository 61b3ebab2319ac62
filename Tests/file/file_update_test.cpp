// The file update state machine over a scripted file, the recording fake port and
// recording hooks: log texts, error codes, erase blocks and the order of the steps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "boot.h"
#include "fake_ff.h"
#include "fake_port.h"
#include "hook_state.h"
#include "host_sim.h"
#include "srec_text.h"

namespace {

using filetest::hooks;
using Texts = std::vector<std::string>;

const std::string kHeader = srec::Line('0', 0, {'a', 'p', 'p'});
// A1 and A2 touch, since 0x08008000 plus 16 is 0x08008010, and so share one erase block of 32
// bytes. B1 lies beyond a gap and needs a block of its own.
const std::string kA1 = srec::Line('3', 0x08008000, srec::Bytes(16, 1));
const std::string kA2 = srec::Line('3', 0x08008010, srec::Bytes(16, 2));
const std::string kB1 = srec::Line('3', 0x08010000, srec::Bytes(8, 3));
const std::string kEnd = srec::Line('7', 0x08008000, {});

// Ends each line with CR LF, the last one too. A case that needs an unfinished last line appends
// the raw text to the result.
std::string File(const std::vector<std::string> &lines)
{
  std::string s;
  for (const std::string &l : lines) s += l + "\r\n";
  return s;
}

const std::string kTwoRanges = File({kHeader, kA1, kA2, kB1, kEnd});

class FileUpdate : public testing::Test {
 protected:
  void SetUp() override
  {
    // The fakes and hooks are global, so they are cleared before FileInit mounts the volume: a
    // mount_fails left over from an earlier test would stop it in the assertion.
    fake::Reset();
    fakefs::Reset();
    filetest::ResetHooks();
    // Also has to drop a pending request, because RequestIsTakenOnlyWhenIdleUnconnectedAndAskedFor
    // ends with the module busy.
    FileInit();
  }
  // Runs an update of the file from the request to its end; answers the FileTask calls.
  int RunUpdate(const std::string &content)
  {
    fakefs::fs().content = content;
    hooks().request = true;
    EXPECT_EQ(KVR_TRUE, FileHandleFirmwareUpdateRequest());
    int steps = 0;
    // The bound keeps a state machine that never gets back to idle from hanging the run.
    while (FileIsIdle() == KVR_FALSE && steps < 100000) {
      FileTask();
      ++steps;
    }
    return steps;
  }
  static Texts Tail(std::size_t n)
  {
    const Texts &l = hooks().log;
    // Without the min, a log shorter than n would give an iterator before begin().
    return Texts(l.end() - static_cast<std::ptrdiff_t>(std::min(n, l.size())), l.end());
  }
};

// The first pass only collects addresses and lengths. B1 does not continue at 0x08008020, so the
// 32 bytes of A1 and A2 are erased when it is read, and the termination record releases the last
// 8. The second pass programs record by record. Each log hook call is an entry of its own, which
// is why sizes and addresses stand apart from the text around them.
TEST_F(FileUpdate, TwoRangeFileLogsTheExactSequenceOneLinePerPass)
{
  const int steps = RunUpdate(kTwoRanges);
  const Texts expected = {
    "Firmware update request detected\n\r", "Opening firmware file for reading...", "OK\n\r",
    "Starting the programming sequence\n\r", "Parsing firmware file to detect erase blocks...",
    "OK\n\r", "Erasing ", "32", " bytes from memory at 0x", "08008000", "...", "OK\n\r",
    "Parsing firmware file to detect erase blocks...",
    "OK\n\r", "Erasing ", "8", " bytes from memory at 0x", "08010000", "...", "OK\n\r",
    "Programming ", "16", " bytes to memory at 0x", "08008000", "...", "OK\n\r",
    "Programming ", "16", " bytes to memory at 0x", "08008010", "...", "OK\n\r",
    "Programming ", "8", " bytes to memory at 0x", "08010000", "...", "OK\n\r",
    "Writing program checksum...", "OK\n\r", "Closing firmware file\n\r",
    "Firmware update successfully completed\n\r"};
  EXPECT_EQ(expected, hooks().log);
  EXPECT_EQ(1 + 5 + 5, steps) << "one step to start, then one per line and pass";
  // The filter also names FileFirmwareUpdateErrorHook, which is not in the expected list, so a
  // call to it would fail the comparison.
  EXPECT_EQ((std::vector<std::string>{"NvmInit", "FileFirmwareUpdateStartedHook", "NvmErase", "NvmErase", "NvmWrite",
                                      "NvmWrite", "NvmWrite", "NvmDone", "FileFirmwareUpdateCompletedHook",
                                      "CpuStartUserProgram"}),
            fake::CallsOf({"NvmInit", "FileFirmwareUpdateStartedHook", "NvmErase", "NvmWrite", "NvmDone",
                           "FileFirmwareUpdateCompletedHook", "CpuStartUserProgram", "FileFirmwareUpdateErrorHook"}));
  const std::vector<std::pair<kvr_addr, kvr_int32u>> erases = {{0x08008000, 32}, {0x08010000, 8}};
  EXPECT_EQ(erases, fake::port().nvm_erases);
  ASSERT_EQ(3u, fake::port().nvm_writes.size());
  EXPECT_EQ(0x08008010u, fake::port().nvm_writes[1].addr);
  EXPECT_EQ(srec::Bytes(16, 2), fake::port().nvm_writes[1].data);
  EXPECT_EQ("/userapp_olimex_stm32p405.srec", fakefs::fs().opened_path);
  EXPECT_EQ(1, fakefs::fs().closes);
  EXPECT_TRUE(hooks().errors.empty());
}

// One fault, set by arrange, and what must be seen after it. erases and writes count the calls
// made to the port, a failing one included, so "erase fails" expects 1 erase.
struct ErrorCase {
  const char *what;
  std::function<void()> arrange;
  int code;
  Texts log_tail;
  int closes;
  std::size_t erases;
  std::size_t writes;
};

// GoogleTest finds this by argument type; without it a failing case would be printed as the raw
// bytes of the struct.
void PrintTo(const ErrorCase &c, std::ostream *os) { *os << c.what; }

// The 2 takes the CR LF away with the line. A line that is not in the file makes find answer npos,
// and replace then throws std::out_of_range.
std::string Without(const std::string &line) { return File({kHeader, kA1, kA2, kB1, kEnd}).replace(
    File({kHeader, kA1, kA2, kB1, kEnd}).find(line), line.size() + 2, ""); }

// The counts show how far each update got. A fault before B1 is read leaves 0 erases, because the
// block of A1 and A2 is still open. A failed rewind or a missing termination record gives 1: the
// first block was erased at B1, while the last is held back until the file has proved complete and
// has been rewound.
std::vector<ErrorCase> ErrorCases()
{
  const std::string bad_a2 = File({kHeader, kA1, srec::Line('3', 0x08008010, srec::Bytes(16, 2), 0, 1), kB1, kEnd});
  // 126 data bytes make 262 characters: S1, two count digits, and 129 bytes of address, data and
  // checksum at two digits each.
  const std::string long_a2 = File({kHeader, kA1, srec::Line('1', 0x8010, srec::Bytes(126)), kB1, kEnd});
  // The changed files are captured by value because the lambdas run after this function has
  // returned. error_at_gets = 7 strikes after seven good reads, five in the first pass and then
  // the header and A1, hence one write. The record cut to 12 characters keeps S3, the count and
  // the address but no data, so it fails as a bad record (3) and not as a missing end (2).
  return {
    {"open fails", [] { fakefs::fs().open_fails = true; }, 1, {"Opening firmware file for reading...", "ERROR\n\r"}, 0, 0, 0},
    {"read error in the first pass", [] { fakefs::fs().error_at_gets = 1; }, 2,
     {"Parsing firmware file to detect erase blocks...", "ERROR\n\r"}, 1, 0, 0},
    {"checksum wrong in the first pass", [bad_a2] { fakefs::fs().content = bad_a2; }, 3,
     {"Parsing firmware file to detect erase blocks...", "ERROR\n\r"}, 1, 0, 0},
    {"rewind fails", [] { fakefs::fs().lseek_fails = true; }, 4,
     {"Parsing firmware file to detect erase blocks...", "ERROR\n\r"}, 1, 1, 0},
    {"erase fails", [] { fake::port().nvm_erase_result = KVR_FALSE; }, 5, {"08008000", "...", "ERROR\n\r"}, 1, 1, 0},
    {"read error in the second pass", [] { fakefs::fs().error_at_gets = 7; }, 2,
     {"OK\n\r", "Reading line from file...ERROR\n\r"}, 1, 2, 1},
    {"checksum wrong in the second pass", [bad_a2] { fakefs::fs().content_after_rewind = bad_a2; }, 3,
     {"OK\n\r", "Invalid checksum found...ERROR\n\r"}, 1, 2, 1},
    {"programming fails", [] { fake::port().nvm_write_result = KVR_FALSE; }, 6, {"08008000", "...", "ERROR\n\r"}, 1, 2, 1},
    {"signature checksum fails", [] { fake::port().nvm_done_result = KVR_FALSE; }, 7,
     {"Writing program checksum...", "ERROR\n\r"}, 1, 2, 3},
    // A copy cut short at a line end has no termination record: nothing is programmed.
    {"file without termination record", [] { fakefs::fs().content = Without(kEnd); }, 2,
     {"Parsing firmware file to detect erase blocks...", "ERROR\n\r"}, 1, 1, 0},
    {"file cut inside a record", [] { fakefs::fs().content = File({kHeader, kA1, kA2}) + kB1.substr(0, 12); }, 3,
     {"Parsing firmware file to detect erase blocks...", "ERROR\n\r"}, 1, 0, 0},
    // A damaged line end joins A1 and A2: the update fails instead of leaving A2 unwritten.
    {"two records joined on one line", [] { fakefs::fs().content = File({kHeader, kA1 + "\x0b" + kA2, kB1, kEnd}); },
     3, {"Parsing firmware file to detect erase blocks...", "ERROR\n\r"}, 1, 0, 0},
    {"data record longer than the line buffer", [long_a2] { fakefs::fs().content = long_a2; }, 3,
     {"Parsing firmware file to detect erase blocks...", "ERROR\n\r"}, 1, 0, 0},
    // The card is pulled: nothing more can be read though the end was not reached.
    {"card removed during the update", [] { fakefs::fs().null_at_gets = 2; }, 2,
     {"Parsing firmware file to detect erase blocks...", "ERROR\n\r"}, 1, 0, 0},
  };
}

class FileUpdateError : public FileUpdate, public testing::WithParamInterface<ErrorCase> {};

TEST_P(FileUpdateError, FailureReportedOnceWithCodeAndTextAndFileClosed)
{
  const ErrorCase &c = GetParam();
  fakefs::fs().content = kTwoRanges;
  hooks().request = true;
  ASSERT_EQ(KVR_TRUE, FileHandleFirmwareUpdateRequest());
  // Runs after the request was accepted but before the first FileTask, which opens the file, so a
  // case can still replace the content set above.
  c.arrange();
  int steps = 0;
  while (FileIsIdle() == KVR_FALSE && steps++ < 1000) FileTask();
  EXPECT_EQ(KVR_TRUE, FileIsIdle());
  EXPECT_EQ(std::vector<int>{c.code}, hooks().errors);
  EXPECT_EQ(c.log_tail, Tail(c.log_tail.size()));
  // Only a failed open expects 0, as there is no open file to close then.
  EXPECT_EQ(c.closes, fakefs::fs().closes);
  EXPECT_EQ(c.erases, fake::port().nvm_erases.size());
  EXPECT_EQ(c.writes, fake::port().nvm_writes.size());
  EXPECT_EQ(0, hooks().completed);
  EXPECT_TRUE(fake::CallsOf({"CpuStartUserProgram"}).empty()) << "a failed update starts nothing";
#if (BOOT_FILE_OLDER_REVISION > 0)
  // The hook sampled this flag while it ran; after the loop FileIsIdle answers true whichever
  // order was used.
  EXPECT_FALSE(hooks().idle_in_error_hook) << "the older file update returns to idle after the error hook";
#else
  EXPECT_TRUE(hooks().idle_in_error_hook) << "the current file update returns to idle before the error hook";
#endif
  // The bootloader stays and may be asked again; the next request starts over.
  FileTask();
  // A second entry would mean that the failed step ran again.
  EXPECT_EQ(1u, hooks().errors.size());
}

INSTANTIATE_TEST_SUITE_P(Codes, FileUpdateError, testing::ValuesIn(ErrorCases()),
                         [](const testing::TestParamInfo<ErrorCase> &i) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names. The cast is needed because isalnum is undefined for negative
                           // char values.
                           std::string n = i.param.what;
                           for (char &ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n;
                         });

struct Ending {
  const char *what;
  std::vector<std::string> last_lines;   // after two data records
  bool complete;
};

void PrintTo(const Ending &e, std::ostream *os) { *os << e.what; }

class FileEnding : public FileUpdate, public testing::WithParamInterface<Ending> {};

// A file is complete when its last record ends it: a termination record, or a record count
// that matches (srec_cat writes only the count when no start address is given).
TEST_P(FileEnding, OnlyACompleteFileIsProgrammed)
{
  // A1 and A2 form one open block, and no ending below starts another, so nothing can have been
  // erased when the end of the file is judged.
  std::vector<std::string> lines = {kHeader, kA1, kA2};
  for (const std::string &l : GetParam().last_lines) lines.push_back(l);
  RunUpdate(File(lines));
  if (GetParam().complete) {
    EXPECT_TRUE(hooks().errors.empty());
    EXPECT_EQ(2u, fake::port().nvm_writes.size());
  } else {
    // An S9 with a wrong or cut checksum gives 2 as well, not 3: it is no data record, so it is
    // not refused but simply does not count as an end.
    EXPECT_EQ(std::vector<int>{2}, hooks().errors);
    EXPECT_EQ((Texts{"Parsing firmware file to detect erase blocks...", "ERROR\n\r"}), Tail(2));
    EXPECT_TRUE(fake::port().nvm_erases.empty()) << "the block is not erased either";
    EXPECT_TRUE(fake::port().nvm_writes.empty());
    EXPECT_EQ(0, fakefs::fs().lseeks);
  }
}

// Two data records come before each ending, so a count of 2 completes the file and 3 does not.
// Blank lines after S9 change nothing, but a data record after it makes the file incomplete again.
// That record at 0x08008020 continues A2, which keeps the block open and the erase list empty.
INSTANTIATE_TEST_SUITE_P(
    Records, FileEnding,
    testing::Values(Ending{"S7", {srec::Line('7', 0x08008000, {})}, true},
                    Ending{"S8", {srec::Line('8', 0x008000, {})}, true},
                    Ending{"S9", {"S9030000FC"}, true},
                    Ending{"S9_then_blank_lines", {"S9030000FC", "", ""}, true},
                    Ending{"S5_matching_count", {srec::Line('5', 2, {})}, true},
                    Ending{"S6_matching_count", {srec::Line('6', 2, {})}, true},
                    Ending{"S5_wrong_count", {srec::Line('5', 3, {})}, false},
                    Ending{"S9_wrong_checksum", {"S9030000FD"}, false},
                    Ending{"S9_cut_short", {"S90300"}, false},
                    Ending{"nothing", {}, false},
                    Ending{"data_after_S9", {"S9030000FC", srec::Line('3', 0x08008020, srec::Bytes(4))}, false},
                    Ending{"S0_after_data", {kHeader}, false}),
    [](const testing::TestParamInfo<Ending> &i) { return std::string(i.param.what); });

// A block grows only when a record starts exactly at its end. 0x1000 and 0x1010 give 32 bytes; the
// step back to 0x1000 opens a block of 16, and 0x1008 lies inside that one, not at its end 0x1010,
// so a third of 8 follows. The overlap loses no data because programming starts after the last
// erase.
TEST_F(FileUpdate, RecordsGoingDownStartANewEraseBlock)
{
  RunUpdate(File({srec::Line('1', 0x1000, srec::Bytes(16)), srec::Line('1', 0x1010, srec::Bytes(16)),
                  srec::Line('1', 0x1000, srec::Bytes(16)), srec::Line('1', 0x1008, srec::Bytes(8)), "S9030000FC"}));
  const std::vector<std::pair<kvr_addr, kvr_int32u>> erases = {{0x1000, 32}, {0x1000, 16}, {0x1008, 8}};
  EXPECT_EQ(erases, fake::port().nvm_erases);
  EXPECT_EQ(4u, fake::port().nvm_writes.size());
  EXPECT_TRUE(hooks().errors.empty());
}

TEST_F(FileUpdate, ContiguousFileErasesOnceAtTheEndOfTheFirstPass)
{
  RunUpdate(File({kHeader, kA1, kA2, srec::Line('3', 0x08008020, srec::Bytes(100)), kEnd}));
  // 16 + 16 + 100 = 132, erased in one call once the termination record is read.
  const std::vector<std::pair<kvr_addr, kvr_int32u>> erases = {{0x08008000, 132}};
  EXPECT_EQ(erases, fake::port().nvm_erases);
}

TEST_F(FileUpdate, HeaderAndTerminationOnlyProgramsNothingAndStillSeals)
{
  // Without data there is no open block at the end, so the erase is left out instead of being
  // called with length 0.
  RunUpdate(File({kHeader, "S9030000FC"}));
  EXPECT_TRUE(fake::port().nvm_erases.empty());
  EXPECT_TRUE(fake::port().nvm_writes.empty());
  EXPECT_EQ((Texts{"Parsing firmware file to detect erase blocks...", "OK\n\r", "Writing program checksum...", "OK\n\r",
                   "Closing firmware file\n\r", "Firmware update successfully completed\n\r"}),
            Tail(6));
  EXPECT_EQ(1u, fake::CallsOf({"CpuStartUserProgram"}).size());
}

TEST_F(FileUpdate, EmptyDataRecordAndOtherRecordKindsAreSkipped)
{
  std::string lower = srec::Line('1', 0x0000, srec::Bytes(4));
  lower[0] = 's';
  // The S1 record with count 3 holds only address and checksum and must not cause a write of
  // length 0. The S5 count stands in the middle, and data after it is still taken.
  RunUpdate(File({kHeader, "S1030000FC", srec::Line('5', 1, {}), lower, "", "any text", "S9030000FC"}));
  ASSERT_EQ(1u, fake::port().nvm_writes.size());
  EXPECT_EQ(0x0000u, fake::port().nvm_writes[0].addr);
  EXPECT_NE(std::string::npos, filetest::LogText().find("Programming 4 bytes to memory at 0x00000000...OK\n\r"));
}

TEST_F(FileUpdate, NumbersAreLoggedAsDecimalSizesAndUpperCaseHexAddresses)
{
  std::vector<std::string> lines;
  // Relies on 32-bit wrap-around: 0xFFFFFFC0 + 64 is 0, which ends the loop after 128 records or
  // 8192 bytes. The block reaches the very top of the address space, where start plus length also
  // becomes 0.
  for (kvr_addr a = 0xFFFFE000U; a != 0U; a += 64U) lines.push_back(srec::Line('3', a, srec::Bytes(64)));
  lines.push_back(srec::Line('3', 0x0ABCDEF0, srec::Bytes(1)));
  lines.push_back(srec::Line('7', 0, {}));
  RunUpdate(File(lines));
  const std::string log = filetest::LogText();
  EXPECT_NE(std::string::npos, log.find("Erasing 8192 bytes from memory at 0xFFFFE000...OK\n\r"));
  EXPECT_NE(std::string::npos, log.find("Erasing 1 bytes from memory at 0x0ABCDEF0...OK\n\r"));
  EXPECT_NE(std::string::npos, log.find("Programming 64 bytes to memory at 0xFFFFFFC0...OK\n\r"))
      << "the last record ends at the last address";
  EXPECT_TRUE(hooks().errors.empty());
}

// A text line longer than the buffer is skipped whole: its tail is never taken for a record.
TEST_F(FileUpdate, OverlongTextLineIsSkippedWholeNotReadAsPieces)
{
  const std::string hidden = srec::Line('1', 0x2000, srec::Bytes(8));
  // The single write at 0x1000 shows that the record for 0x2000 was dropped with the rest of its
  // line. Unlike the overlong data record in ErrorCases, a long line that starts as text is no
  // error.
  RunUpdate(File({kHeader, std::string(255, '#') + hidden, srec::Line('1', 0x1000, srec::Bytes(8)), "S9030000FC"}));
  ASSERT_EQ(1u, fake::port().nvm_writes.size());
  EXPECT_EQ(0x1000u, fake::port().nvm_writes[0].addr);
  EXPECT_TRUE(hooks().errors.empty());
}

// A NUL byte ends the text that the parser sees but not what f_gets read: the line after
// such a line is a whole record and must be programmed, not skipped as a tail.
TEST_F(FileUpdate, LineHoldingNulDoesNotSwallowTheNextRecord)
{
  // The length is given because construction from a plain C string would stop at the NUL and keep
  // only the first four letters.
  const std::string nul_text("note\0here", 9);
  const std::string nul_run(300, '\0');  // longer than the line buffer
  for (const std::string &damage : {nul_text, nul_run, nul_run + "tail"}) {
    // Clears the fakes for each variant; otherwise erases and writes would add up over the loop.
    SetUp();
    RunUpdate(File({kHeader, damage, kA1, kA2, kEnd}));
    EXPECT_TRUE(hooks().errors.empty());
    const std::vector<std::pair<kvr_addr, kvr_int32u>> erases = {{0x08008000, 32}};
    EXPECT_EQ(erases, fake::port().nvm_erases) << damage.size();
    ASSERT_EQ(2u, fake::port().nvm_writes.size()) << damage.size();
    EXPECT_EQ(0x08008000u, fake::port().nvm_writes[0].addr);
    EXPECT_EQ(srec::Bytes(16, 1), fake::port().nvm_writes[0].data);
  }
}

TEST_F(FileUpdate, SuccessfulUpdateStartsTheNewProgram)
{
  // Makes the fake start throw ProgramStarted instead of returning, much as a real jump into the
  // program does not come back.
  fake::port().start_program_succeeds = true;
  fake::port().nvm_checksum_result = KVR_TRUE;
  fakefs::fs().content = kTwoRanges;
  hooks().request = true;
  ASSERT_EQ(KVR_TRUE, FileHandleFirmwareUpdateRequest());
  bool started = false;
  try {
    for (int i = 0; i < 100; ++i) FileTask();
  } catch (const host::ProgramStarted &) {
    started = true;
  }
  EXPECT_TRUE(started);
  // The exception cut FileTask short, so the module must have gone idle before it tried the start.
  EXPECT_EQ(KVR_TRUE, FileIsIdle());
  EXPECT_EQ(1, hooks().completed);
}

TEST_F(FileUpdate, RequestIsTakenOnlyWhenIdleUnconnectedAndAskedFor)
{
  hooks().request = false;
  EXPECT_EQ(KVR_FALSE, FileHandleFirmwareUpdateRequest());
  EXPECT_EQ(KVR_TRUE, FileIsIdle());
  hooks().request = true;
  hooks().connected = true;
  EXPECT_EQ(KVR_FALSE, FileHandleFirmwareUpdateRequest()) << "a connected host keeps the bootloader";
  EXPECT_EQ(KVR_TRUE, FileIsIdle());
  hooks().connected = false;
  EXPECT_EQ(KVR_TRUE, FileHandleFirmwareUpdateRequest());
  EXPECT_EQ(KVR_FALSE, FileIsIdle());
  EXPECT_EQ(KVR_FALSE, FileHandleFirmwareUpdateRequest()) << "one update at a time";
  EXPECT_TRUE(fake::CallsOf({"NvmInit"}).empty()) << "nothing happens before the first FileTask";
}

TEST_F(FileUpdate, IdleTaskDoesNothing)
{
  for (int i = 0; i < 5; ++i) FileTask();
  EXPECT_TRUE(hooks().log.empty());
  EXPECT_EQ(0, fakefs::fs().opens);
}

TEST_F(FileUpdate, FailedMountStopsInTheAssertion)
{
  // SetUp has already mounted once without a fault, so only this second FileInit meets it.
  fakefs::fs().mount_fails = true;
  EXPECT_THROW(FileInit(), host::AssertionFailed);
}

}  // namespace
