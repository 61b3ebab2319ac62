// On the host a failed run-time assertion leaves the run instead of looping. Kept in its own
// file so that a test may link the chip's AssertFailure instead.
#include "assert.h"
#include "host_sim.h"

void AssertFailure(const kvr_char *file, kvr_int32u line)
{
  throw host::AssertionFailed{file != nullptr ? file : "", line};
}
