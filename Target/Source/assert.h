/* Run-time and build-time assertions. */
#ifndef KVR_ASSERT_H
#define KVR_ASSERT_H

#include "kvr_types.h"

/* A false build-time condition stops the build. */
#define ASSERT_CT(cond) static_assert((cond), "build-time assertion failed: " #cond)

/* A false run-time condition halts the bootloader in AssertFailure. */
#define ASSERT_RT(cond) \
  do { if (!(cond)) { AssertFailure((const kvr_char *)__FILE__, (kvr_int32u)__LINE__); } } while (0)

/* Never returns: serves the watchdog for ever, so a debugger can read file and line. */
[[noreturn]] void AssertFailure(const kvr_char *file, kvr_int32u line);

#endif /* KVR_ASSERT_H */
