/*
 * Counts CopService calls, so tests can check that waits serve it.
 */
#include "fake_cop.h"

#include "boot.h"

namespace fake_cop {
int calls = 0;
void Reset() { calls = 0; }
}  // namespace fake_cop

void CopService(void) { fake_cop::calls++; }
