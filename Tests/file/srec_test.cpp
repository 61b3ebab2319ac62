// The S-record line parser: record types, checksums, and every malformed line refused
// without reading past the line or writing past the data buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "boot.h"
#include "host_sim.h"
#include "srec_text.h"

namespace {

// One line and what the three parser functions must answer for it. n is the number of data bytes,
// 0 for a line that is skipped or carries no data, and -1 for one that is refused.
struct Case {
  const char *what;
  std::string line;
  tSrecLineType type;
  kvr_bool checksum_ok;
  kvr_int16s n;                    // FileSrecParseLine's answer
  kvr_addr address = 0;
  std::vector<kvr_int8u> data = {};
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.what; }

std::vector<Case> Cases()
{
  using srec::Bytes;
  using srec::Line;
  std::string lower = Line('1', 0x1234, Bytes(4, 0xA0));
  for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string bad_data_char = Line('1', 0x1234, Bytes(4));
  // Characters 0 to 7 hold S1, the count and the address, so index 10 is the first digit of the
  // second data byte. G is the first letter past the hex digits.
  bad_data_char[10] = 'G';
  std::string bad_count_char = Line('1', 0x1234, Bytes(4));
  // Second digit of the count, which was 07: two address bytes, four data bytes and the checksum.
  bad_count_char[3] = 'x';
  // 42 characters long. Cutting off 6 loses three bytes while the count still asks for 19, so the
  // parser must refuse the line and not read beyond its end.
  const std::string full = Line('1', 0x1234, Bytes(16));
  // Checksum and parse result are separate answers. An S3 record of 16 bytes at 0xFFFFFFF0 ends
  // exactly at 2^32 and is taken; at 0xFFFFFFF8 it would run 8 bytes past and gives -1 although
  // its checksum is right. 128 data bytes are accepted, 129 are not. The empty line and the plain
  // text fail the checksum yet give 0, because they are skipped and not refused.
  return {
    {"S1 record", Line('1', 0x8000, Bytes(16)) + "\n", LINE_TYPE_S1, KVR_TRUE, 16, 0x8000, Bytes(16)},
    {"S2 record", Line('2', 0x123456, Bytes(32)), LINE_TYPE_S2, KVR_TRUE, 32, 0x123456, Bytes(32)},
    {"S3 record", Line('3', 0x08008000, Bytes(16, 3)), LINE_TYPE_S3, KVR_TRUE, 16, 0x08008000, Bytes(16, 3)},
    {"lower-case s and hex digits", lower, LINE_TYPE_S1, KVR_TRUE, 4, 0x1234, Bytes(4, 0xA0)},
    {"S1 with count 3 and no data", "S1030000FC", LINE_TYPE_S1, KVR_TRUE, 0, 0x0000, {}},
    {"S3 ending at the last address", Line('3', 0xFFFFFFF0, Bytes(16)), LINE_TYPE_S3, KVR_TRUE, 16, 0xFFFFFFF0,
     Bytes(16)},
    {"128 data bytes", Line('1', 0x0100, Bytes(128)), LINE_TYPE_S1, KVR_TRUE, 128, 0x0100, Bytes(128)},
    {"S0 header skipped", Line('0', 0, {'h', 'd', 'r'}), LINE_TYPE_UNSUPPORTED, KVR_TRUE, 0},
    {"S5 count skipped", Line('5', 3, {}), LINE_TYPE_UNSUPPORTED, KVR_TRUE, 0},
    {"S7 termination skipped", Line('7', 0x08008000, {}), LINE_TYPE_UNSUPPORTED, KVR_TRUE, 0},
    {"S8 termination skipped", Line('8', 0x008000, {}), LINE_TYPE_UNSUPPORTED, KVR_TRUE, 0},
    {"S9 termination skipped", "S9030000FC", LINE_TYPE_UNSUPPORTED, KVR_TRUE, 0},
    {"S4 skipped", "S4030000FC", LINE_TYPE_UNSUPPORTED, KVR_TRUE, 0},
    {"empty line skipped", "", LINE_TYPE_UNSUPPORTED, KVR_FALSE, 0},
    {"text skipped", "hello world", LINE_TYPE_UNSUPPORTED, KVR_FALSE, 0},
    {"wrong checksum", Line('1', 0x8000, Bytes(16), 0, 1), LINE_TYPE_S1, KVR_FALSE, -1},
    {"count beyond the characters read", full.substr(0, full.size() - 6), LINE_TYPE_S1, KVR_FALSE, -1},
    {"non-hex character in the data", bad_data_char, LINE_TYPE_S1, KVR_FALSE, -1},
    {"non-hex character in the count", bad_count_char, LINE_TYPE_S1, KVR_FALSE, -1},
    // Counts 2, 3 and 4 with a right checksum, one byte short of address and checksum.
    {"S1 count too small for address and checksum", "S10200FD", LINE_TYPE_S1, KVR_TRUE, -1},
    {"S2 count too small for address and checksum", "S2030000FC", LINE_TYPE_S2, KVR_TRUE, -1},
    {"S3 count too small for address and checksum", "S304000000FB", LINE_TYPE_S3, KVR_TRUE, -1},
    {"count 0", "S100FF", LINE_TYPE_S1, KVR_FALSE, -1},
    {"129 data bytes", Line('1', 0x0100, Bytes(129)), LINE_TYPE_S1, KVR_TRUE, -1},
    {"record running past 2^32", Line('3', 0xFFFFFFF8, Bytes(16)), LINE_TYPE_S3, KVR_TRUE, -1},
    {"white space after the checksum", Line('1', 0x8000, Bytes(4)) + " \t\r\n", LINE_TYPE_S1, KVR_TRUE, 4,
     0x8000, Bytes(4)},
    // A damaged line end joins two records into one line: the second must not vanish.
    {"two records joined by a damaged line end", Line('1', 0x8000, Bytes(4)) + "\x0b" + Line('1', 0x8004, Bytes(4)),
     LINE_TYPE_S1, KVR_FALSE, -1},
    // What is read for a lone CR between records: the reader drops carriage returns.
    {"two records joined directly", Line('1', 0x8000, Bytes(4)) + Line('1', 0x8004, Bytes(4)),
     LINE_TYPE_S1, KVR_FALSE, -1},
  };
}

class SrecLine : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override { std::memset(data_, 0x5A, sizeof data_); }
  // 129 keeps the bytes of the oversized case inside the array if the parser should write them,
  // and 16 more show a further overrun.
  kvr_int8u data_[129 + 16];   // room past the 128 the parser may write, to see overruns
};

TEST_P(SrecLine, TypeChecksumAndParseAgree)
{
  const Case &c = GetParam();
  EXPECT_EQ(c.type, FileSrecGetLineType(c.line.c_str()));
  EXPECT_EQ(c.checksum_ok, FileSrecVerifyChecksum(c.line.c_str()));
  // A start value that no accepted case expects, so an address that was never stored fails the
  // comparison.
  kvr_addr address = 0xDEADBEEF;
  EXPECT_EQ(c.n, FileSrecParseLine(c.line.c_str(), &address, data_));
  if (c.n > 0 || (c.n == 0 && c.type != LINE_TYPE_UNSUPPORTED)) {
    EXPECT_EQ(c.address, address);
    EXPECT_EQ(c.data, std::vector<kvr_int8u>(data_, data_ + c.n));
  }
  // For a refused line the scan starts at 0: not even the good bytes ahead of a bad character may
  // have been stored.
  for (std::size_t i = (c.n > 0 ? static_cast<std::size_t>(c.n) : 0); i < sizeof data_; ++i) {
    ASSERT_EQ(0x5A, data_[i]) << "byte " << i << " written past the record's data";
  }
  // Leaving out the buffer must not change the answer, so address and length can be had without
  // the data.
  EXPECT_EQ(c.n, FileSrecParseLine(c.line.c_str(), &address, KVR_NULL)) << "without a data buffer";
}

INSTANTIATE_TEST_SUITE_P(Lines, SrecLine, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case> &i) {
                           std::string n = i.param.what;
                           for (char &ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return n;
                         });

TEST(SrecLineArguments, NullLineOrAddressStopsInTheAssertion)
{
  kvr_addr address;
  // A null data pointer is allowed, as the parameterized test shows, so each assertion here comes
  // from the other null argument.
  EXPECT_THROW(FileSrecParseLine(KVR_NULL, &address, KVR_NULL), host::AssertionFailed);
  EXPECT_THROW(FileSrecParseLine("S1030000FC", KVR_NULL, KVR_NULL), host::AssertionFailed);
}

}  // namespace
