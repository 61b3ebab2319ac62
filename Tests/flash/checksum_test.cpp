// The signature checksum of the write-block engine on its own: the same arithmetic for every
// board, so it is built once (against one board's configuration).
#include <gtest/gtest.h>

#include "boot.h"
#include "flash.h"

namespace {

TEST(FlashSignature, ChecksumVectors)
{
  const kvr_int32u sum_one[7] = {1U, 0U, 0U, 0U, 0U, 0U, 0U};
  const kvr_int32u sum_zero[7] = {0x80000000U, 0x80000000U, 0U, 0U, 0U, 0U, 0U};
  const kvr_int32u erased[7] = {~0U, ~0U, ~0U, ~0U, ~0U, ~0U, ~0U};
  EXPECT_EQ(FlashChecksumOf(sum_one, 7U, tFlashChecksumKind::kTwosComplement), 0xFFFFFFFFU);
  EXPECT_EQ(FlashChecksumOf(sum_zero, 7U, tFlashChecksumKind::kTwosComplement), 0U);
  // An erased area never verifies: seven erased words sum to 0xFFFFFFF9, not to the negated 0xFFFFFFFF.
  EXPECT_NE(FlashChecksumOf(erased, 7U, tFlashChecksumKind::kTwosComplement), 0xFFFFFFFFU);
  EXPECT_EQ(FlashChecksumOf(sum_zero, 7U, tFlashChecksumKind::kOnesComplement), 0xFFFFFFFFU);
  EXPECT_EQ(FlashChecksumOf(erased, 7U, tFlashChecksumKind::kOnesComplement), 6U);
  EXPECT_EQ(FlashChecksumOf(sum_zero, 6U, tFlashChecksumKind::kTwosComplement), 0U);
}

}  // namespace
