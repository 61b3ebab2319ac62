// The shared parameter buffer: repair after power-up, survival of a valid buffer, the
// checksum over identifier and data, and the index and pointer checks.
#include <gtest/gtest.h>

#include <cstring>

#include "shared_params.h"

namespace {

// Adds the 60 bytes of identifier and data, then the checksum as one 16-bit value. A valid buffer
// gives 0 because the checksum is the two's complement of the byte sum: bytes adding up to 0x0123
// need 0xFEDD.
uint16_t ByteSum()
{
  const auto *p = reinterpret_cast<const uint8_t *>(&sharedParamsBuffer);
  uint16_t sum = 0;
  for (int i = 0; i < 60; ++i) sum = static_cast<uint16_t>(sum + p[i]);
  return static_cast<uint16_t>(sum + sharedParamsBuffer.checksum);
}

class SharedParams : public ::testing::Test {
 protected:
  // Stands for random RAM after power-up; the value is not 0, so the clearing done by
  // SharedParamsInit can be seen.
  void SetUp() override { std::memset(&sharedParamsBuffer, 0xA7, sizeof(sharedParamsBuffer)); }
};

TEST_F(SharedParams, PowerUpContentIsRepairedToZeros)
{
  SharedParamsInit();
  EXPECT_EQ(sharedParamsBuffer.identifier, SHARED_PARAMS_BUFFER_ID);
  for (uint8_t b : sharedParamsBuffer.data) EXPECT_EQ(b, 0);
  EXPECT_EQ(ByteSum(), 0) << "identifier, data and checksum add up to 0 modulo 65536";
  uint8_t v = 0xFF;
  EXPECT_TRUE(SharedParamsReadByIndex(0, &v));
  EXPECT_EQ(v, 0);
}

TEST_F(SharedParams, ValueWrittenBeforeAResetSurvivesInit)
{
  SharedParamsInit();
  ASSERT_TRUE(SharedParamsWriteByIndex(0, 1));
  SharedParamsInit();  // the other image after the reset
  uint8_t v = 0;
  EXPECT_TRUE(SharedParamsReadByIndex(0, &v));
  EXPECT_EQ(v, 1);
  EXPECT_EQ(ByteSum(), 0);
}

TEST_F(SharedParams, DamagedChecksumClearsEveryParameter)
{
  SharedParamsInit();
  ASSERT_TRUE(SharedParamsWriteByIndex(0, 1));
  // The total becomes 1 instead of 0, which is enough to make the buffer invalid.
  sharedParamsBuffer.checksum = static_cast<uint16_t>(sharedParamsBuffer.checksum + 1U);
  uint8_t v = 7;
  EXPECT_FALSE(SharedParamsReadByIndex(0, &v));
  EXPECT_EQ(v, 7) << "nothing stored for an invalid buffer";
  // A write has to refuse as well, since renewing the checksum would make damaged data look valid.
  EXPECT_FALSE(SharedParamsWriteByIndex(0, 1));
  SharedParamsInit();
  EXPECT_TRUE(SharedParamsReadByIndex(0, &v));
  EXPECT_EQ(v, 0);
}

TEST_F(SharedParams, IndexAndPointerChecks)
{
  SharedParamsInit();
  // 55 is the last index, as there are 56 data bytes; 56 is the first one refused.
  EXPECT_TRUE(SharedParamsWriteByIndex(55, 9));
  const uint16_t cs = sharedParamsBuffer.checksum;
  EXPECT_FALSE(SharedParamsWriteByIndex(56, 9));
  EXPECT_EQ(sharedParamsBuffer.checksum, cs);
  uint8_t v = 0;
  EXPECT_FALSE(SharedParamsReadByIndex(56, &v));
  EXPECT_FALSE(SharedParamsReadByIndex(0, nullptr));
  EXPECT_TRUE(SharedParamsReadByIndex(55, &v));
  EXPECT_EQ(v, 9);
}

TEST_F(SharedParams, PaddingIsNotCovered)
{
  SharedParamsInit();
  // Changed after SharedParamsInit without touching the checksum, so the read succeeds only if the
  // padding is left out of the sum.
  sharedParamsBuffer.padding[0] = 0x12;
  sharedParamsBuffer.padding[1] = 0x34;
  uint8_t v = 1;
  EXPECT_TRUE(SharedParamsReadByIndex(0, &v));
  EXPECT_EQ(v, 0);
}

}  // namespace
