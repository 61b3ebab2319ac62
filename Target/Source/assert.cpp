/* Halt on a violated run-time assertion, with the watchdog still served. */
#include "boot.h"

namespace {
/* Where the last assertion failed, kept in memory for a debugger. */
[[maybe_unused]] const kvr_char *volatile assert_failure_file;
[[maybe_unused]] volatile kvr_int32u assert_failure_line;
}

void AssertFailure(const kvr_char *file, kvr_int32u line)
{
  assert_failure_file = file;
  assert_failure_line = line;
  for (;;)
  {
    CopService();
  }
}
