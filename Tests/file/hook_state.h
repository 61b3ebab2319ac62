// What the file update tests observe of the board hooks, and how they steer them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace filetest {

struct Hooks {
  bool request = false;                                   // FileIsFirmwareUpdateRequestedHook
  const char *filename = "/userapp_olimex_stm32p405.srec";
  bool connected = false;                                 // ComIsConnected
  std::vector<std::string> log;                           // one entry per log hook call
  std::vector<int> errors;                                // error hook codes
  int started = 0;
  int completed = 0;
  bool idle_in_error_hook = false;                        // FileIsIdle() inside the error hook
  std::function<void(const std::string &)> on_log;        // runs inside the log hook
};

Hooks &hooks();
void ResetHooks();
// The log as one string.
std::string LogText();

}  // namespace filetest
