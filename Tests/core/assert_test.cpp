// A failed run-time assertion reaches AssertFailure with its file and line.
#include <gtest/gtest.h>

#include <string>

#include "fake_port.h"
#include "host_sim.h"

namespace {

int checked_line;
void CheckPositive(int v)
{
  // The stored number must be that of the assertion itself, so the two statements have to stay on
  // adjacent lines; a line inserted between them makes the reported line differ from checked_line.
  checked_line = __LINE__ + 1;
  ASSERT_RT(v > 0);
}

TEST(Assert, FailedConditionReportsFileAndLine)
{
  fake::Reset();
  try {
    CheckPositive(0);
    FAIL() << "AssertFailure was not reached";
  } catch (const host::AssertionFailed &e) {
    EXPECT_NE(e.file.find("assert_test.cpp"), std::string::npos) << e.file;
    EXPECT_EQ(e.line, static_cast<kvr_int32u>(checked_line));
  }
}

TEST(Assert, TrueConditionPasses)
{
  EXPECT_NO_THROW(CheckPositive(1));
}

}  // namespace
