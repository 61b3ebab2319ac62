// Shared state of the test hooks, and (unless the real com module is linked) the transport
// query the file module asks.
#include "hook_state.h"

#include "boot.h"

namespace filetest {

Hooks &hooks()
{
  static Hooks h;
  return h;
}

void ResetHooks() { hooks() = Hooks{}; }

std::string LogText()
{
  std::string s;
  for (const std::string &t : hooks().log) s += t;
  return s;
}

}  // namespace filetest

#if !defined(KVR_REAL_COM)
kvr_bool ComIsConnected(void) { return filetest::hooks().connected ? KVR_TRUE : KVR_FALSE; }
#if (BOOT_COM_DEFERRED_INIT_ENABLE > 0)
// The port starts the deferred network when it keeps the bootloader; the update ignores it.
void ComDeferredInit(void) {}
#endif
#endif
