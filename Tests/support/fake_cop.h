// A counted watchdog service for tests of code that must keep serving it while it waits.
#pragma once

#include "kvr_types.h"

namespace fake_cop {
extern int calls;  // CopService calls
void Reset();
}  // namespace fake_cop
