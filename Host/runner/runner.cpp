// Options, pseudo-terminal and run loop of the board runner.
#include "runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host_sim.h"
#include "usb_bridge.h"

namespace runner {
namespace {

void Usage(const Board &board, std::FILE *out)
{
  std::fprintf(out,
               "usage: %s_host [options]\n"
               "Runs the %s bootloader on a simulated chip.\n"
               "  --flash FILE          the chip's whole flash as a binary file (created erased\n"
               "                        when missing, written back after every flash operation)\n"
               "  --rs232 LINK          the UART on a new pseudo-terminal, LINK a symbolic link to it\n"
               "  --can PORT            CAN boards: CAN frames in UDP datagrams on 127.0.0.1, received\n"
               "                        on PORT, sent to PORT+1\n"
               "  --sd FILE             an SD card holding the FAT image FILE (changes written back)\n"
               "  --usb LINK            USB boards: the bulk endpoints on a new pseudo-terminal, LINK a\n"
               "                        symbolic link to it (each write an OUT transfer, IN transfers read)\n"
               "  --button pressed|released   the push-button (default released)\n"
               "  --cut-after N         a power cut after the N-th flash operation\n"
               "  --help                this text\n"
               "%s"
               "Output and exit status: 'user program started at 0x<entry>' and 0 when the\n"
               "user program is started; 'power cut' and 3; 'assertion failed at <file>:<line>'\n"
               "and 4; 'system reset' and 5; 2 on bad options.\n",
               board.name, board.name, board.features);
}

bool ParseCount(const char *text, std::uint64_t *value)
{
  if (text == nullptr || *text == '\0' || *text == '-') return false;
  char *end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0') return false;
  *value = v;
  return true;
}

}  // namespace

PtyLink::~PtyLink()
{
  // The board's last answer (say, to a DISCONNECT before the program starts) is still
  // queued at the terminal: a reader gets time to take it before the terminal goes away.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStallMs);
  int queued = 0;
  while (slave_ >= 0 && !stalled_ && ::ioctl(slave_, FIONREAD, &queued) == 0 && queued > 0 &&
         std::chrono::steady_clock::now() < deadline) {
    ::usleep(1000);
  }
  if (!link_.empty()) ::unlink(link_.c_str());
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

bool PtyLink::Open(const std::string &link, std::string *error)
{
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    *error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  const char *name = ::ptsname(master_);
  // Kept open so that the terminal stays usable while no client has it open.
  slave_ = ::open(name, O_RDWR | O_NOCTTY);
  termios tio{};
  if (slave_ < 0 || ::tcgetattr(slave_, &tio) != 0) {
    *error = std::string("cannot open the pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  ::cfmakeraw(&tio);
  ::tcsetattr(slave_, TCSANOW, &tio);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  ::unlink(link.c_str());
  if (::symlink(name, link.c_str()) != 0) {
    *error = "cannot create the link " + link + ": " + std::strerror(errno);
    return false;
  }
  link_ = link;
  return true;
}

int PtyLink::Read()
{
  std::uint8_t byte;
  return (::read(master_, &byte, 1) == 1) ? byte : -1;
}

void PtyLink::Write(std::uint8_t byte)
{
  // The runner holds the terminal open itself, so a terminal nobody reads fills up instead
  // of failing. A slow reader gets time to make room; one that takes nothing for that long
  // is not there, and its bytes are lost as on a wire nobody listens to, so the board goes
  // on instead of waiting for ever. The first byte it takes again ends that state.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(stalled_ ? 0 : kStallMs);
  for (;;) {
    const ssize_t n = ::write(master_, &byte, 1);
    if (n == 1) {
      stalled_ = false;
      return;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      stalled_ = true;
      return;
    }
    pollfd p{master_, POLLOUT, 0};
    ::poll(&p, 1, static_cast<int>(left.count()));
  }
}

int Run(const Board &board, int argc, char **argv)
{
  Options opt;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char *value = (i + 1 < argc) ? argv[i + 1] : nullptr;
    // Why the option was refused; empty while it is fine.
    std::string bad;
    auto need = [&](std::string *into, const char *what) {
      if (value == nullptr) {
        bad = a + " needs " + what;
        return;
      }
      *into = value;
      ++i;
    };
    auto count = [&](std::uint64_t *into, const char *what) {
      if (value == nullptr) {
        bad = a + " needs " + what;
      } else if (!ParseCount(value, into)) {
        bad = "bad value '" + std::string(value) + "' for " + a + ": " + what + " is needed";
      }
      ++i;
    };
    if (a == "--help") {
      Usage(board, stdout);
      return 0;
    } else if (a == "--flash") {
      need(&opt.flash, "a file");
    } else if (a == "--rs232") {
      need(&opt.rs232, "a link name");
    } else if (a == "--usb") {
      need(&opt.usb, "a link name");
    } else if (a == "--sd") {
      need(&opt.sd, "a FAT image file");
    } else if (a == "--can") {
      need(&opt.can, "a UDP port");
      if (bad.empty() && opt.can.empty()) bad = "--can needs a UDP port, not ''";
    } else if (a == "--tap") {
      need(&opt.tap, "a TAP device name");
    } else if (a == "--button") {
      std::string v;
      need(&v, "pressed or released");
      if (bad.empty() && v != "pressed" && v != "released") {
        bad = "bad value '" + v + "' for --button: pressed or released is allowed";
      }
      opt.button_pressed = (v == "pressed");
    } else if (a == "--cut-after") {
      count(&opt.cut_after, "a whole number of flash operations");
      opt.has_cut = bad.empty();
    } else if (a == "--shared-param") {
      std::uint64_t v = 0U;
      count(&v, "a value from 0 to 255");
      if (bad.empty() && v > 255U) bad = "bad value '" + std::string(value) + "' for --shared-param: 0 to 255 is allowed";
      opt.has_shared_param = bad.empty();
      opt.shared_param = static_cast<unsigned>(v);
    } else {
      bad = "unknown option '" + a + "'";
    }
    if (!bad.empty()) {
      std::fprintf(stderr, "%s_host: %s\n", board.name, bad.c_str());
      Usage(board, stderr);
      return kExitBadOptions;
    }
  }

  PtyLink link;
  std::string error;
  if (!opt.rs232.empty() && !link.Open(opt.rs232, &error)) {
    std::fprintf(stderr, "%s_host: %s\n", board.name, error.c_str());
    return kExitBadOptions;
  }
  if (!opt.usb.empty() && !board.usb_bus) {
    std::fprintf(stderr, "%s_host: --usb: this board has no USB device\n", board.name);
    return kExitBadOptions;
  }
  PtyLink usb_link;
  if (!opt.usb.empty() && !usb_link.Open(opt.usb, &error)) {
    std::fprintf(stderr, "%s_host: %s\n", board.name, error.c_str());
    return kExitBadOptions;
  }
  if (!board.set_up(opt, link.IsOpen() ? &link : nullptr, &error)) {
    std::fprintf(stderr, "%s_host: %s\n", board.name, error.c_str());
    return kExitBadOptions;
  }
  // A host on the USB bus for as long as the run lasts: ends before the link closes.
  UsbBridge bridge;
  if (usb_link.IsOpen()) bridge.Start(*board.usb_bus(), usb_link);

  // What the run is connected to, so that a run that only waits says what it waits on.
  std::string links;
  if (!opt.rs232.empty()) links += " UART on " + opt.rs232 + ";";
  if (!opt.can.empty()) links += " CAN on UDP port " + opt.can + ";";
  if (!opt.tap.empty()) links += " Ethernet on " + opt.tap + ";";
  if (!opt.sd.empty()) links += " SD card " + opt.sd + ";";
  if (!opt.usb.empty()) links += " USB on " + opt.usb + ";";
  if (links.empty()) links = " no link to a host (see --help);";
  std::fprintf(stderr, "%s_host: flash %s;%s button %s\n", board.name,
               opt.flash.empty() ? "erased, not kept (no --flash)" : opt.flash.c_str(), links.c_str(),
               opt.button_pressed ? "pressed" : "released");

  host::FollowMonotonicClock(true);
  try {
    board.main();
  } catch (const host::ProgramStarted &e) {
    std::printf("user program started at 0x%08X\n", static_cast<unsigned>(e.entry));
    std::fflush(stdout);
    return kExitProgramStarted;
  } catch (const host::PowerCut &) {
    std::printf("power cut\n");
    std::fflush(stdout);
    return kExitPowerCut;
  } catch (const host::AssertionFailed &e) {
    std::printf("assertion failed at %s:%u\n", e.file.c_str(), static_cast<unsigned>(e.line));
    std::fflush(stdout);
    return kExitAssertion;
  } catch (const host::SystemReset &) {
    std::printf("system reset\n");
    std::fflush(stdout);
    return kExitSystemReset;
  }
  return kExitProgramStarted;
}

}  // namespace runner
