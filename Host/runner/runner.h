// The board runner behind every kavimor_<board>_host: parses the options, lets the board's
// simulated chip wire its peripherals to them, runs the board's real main on the simulated
// chip with SysTick following the host's monotonic clock, and turns the events that end a
// run into the documented output and exit status.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "usb_bus.h"

namespace runner {

struct Options {
  std::string flash;         // --flash FILE
  std::string rs232;         // --rs232 LINK
  std::string can;           // --can PORT
  std::string tap;           // --tap NAME
  std::string sd;            // --sd FILE
  std::string usb;           // --usb LINK
  bool button_pressed = false;
  bool has_shared_param = false;
  unsigned shared_param = 0U;
  bool has_cut = false;
  std::uint64_t cut_after = 0U;
};

// The board's UART on a new pseudo-terminal in raw mode, with a symbolic link to it.
class PtyLink {
 public:
  PtyLink() = default;
  ~PtyLink();
  PtyLink(const PtyLink &) = delete;
  PtyLink &operator=(const PtyLink &) = delete;
  bool Open(const std::string &link, std::string *error);
  // The next received byte, or -1 when none is waiting.
  int Read();
  // Sends one byte; lost when nobody has read the terminal for a while (see kStallMs).
  void Write(std::uint8_t byte);
  bool IsOpen() const { return master_ >= 0; }

 private:
  // How long a full terminal may keep a byte waiting before it counts as unread.
  static constexpr int kStallMs = 1000;
  int master_ = -1;
  int slave_ = -1;
  bool stalled_ = false;  // the last byte found the terminal full for kStallMs: nobody reads
  std::string link_;
};

struct Board {
  const char *name;
  const char *features;  // which options the board serves, for --help
  // Builds the simulated chip from the options; returns false (with a message) on bad input.
  std::function<bool(const Options &, PtyLink *, std::string *error)> set_up;
  // The board's real main (never returns on its own).
  std::function<int()> main;
  // USB boards: the bus of the simulated device controller once set_up has run.
  std::function<host::UsbBus *()> usb_bus;
};

// Exit statuses.
constexpr int kExitProgramStarted = 0;
constexpr int kExitBadOptions = 2;
constexpr int kExitPowerCut = 3;
constexpr int kExitAssertion = 4;
constexpr int kExitSystemReset = 5;

int Run(const Board &board, int argc, char **argv);

}  // namespace runner
