// kavimor_emu: runs a board's real flash image on the Unicorn CPU with the board's register
// models, with the host runner's options, outputs and exit statuses.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board.h"
#include "emulator.h"
#include "image.h"
#include "runner.h"

namespace {

// Kept apart from the values of emu::Outcome (0, 3, 4 and 6), so a script can tell a refused
// command line from a run that ended.
constexpr int kExitBadOptions = 2;

// The text is printed in pieces so that the board names come from the board table itself; a board
// added there shows up here without an edit.
void Usage(std::FILE *out)
{
  std::fprintf(out,
               "usage: kavimor_emu --board NAME --image FILE [options]\n"
               "Runs a board's flash image from its reset vector on an emulated Cortex-M.\n"
               "  --board NAME          the board (the deliverable's name without kavimor_):");
  for (const emu::Board &b : emu::Boards()) std::fprintf(out, " %s", b.name);
  std::fprintf(out,
               "\n"
               "  --image FILE          an .elf or .bin written into the flash at its address\n"
               "                        before the run (a .bin at the flash's start); repeatable\n"
               "  --flash FILE          the chip's whole flash as a binary file (created erased\n"
               "                        when missing, written back after every flash operation)\n"
               "  --rs232 LINK          the UART on a new pseudo-terminal, LINK a symbolic link to it\n"
               "  --can PORT            CAN frames in UDP datagrams on 127.0.0.1: received on PORT,\n"
               "                        sent to PORT+1 (CAN boards)\n"
               "  --sd FILE             an SD card holding the FAT image FILE (changes written back)\n"
               "  --usb LINK            USB boards: a USB host on the device's bus that enumerates it\n"
               "                        and carries the bulk endpoints to a new pseudo-terminal, LINK\n"
               "                        a symbolic link to it (each write an OUT transfer, IN\n"
               "                        transfers read); its time is the emulated time\n"
               "  --usb-descriptors FILE   with --usb: the descriptors of each enumeration appended\n"
               "                        to FILE, a line each ('device', 'configuration', 'string N',\n"
               "                        then the bytes in hexadecimal)\n"
               "  --button pressed|released   the push-button (default released)\n"
               "  --cut-after N         a power cut after the N-th flash operation\n"
               "  --run-user            go on into the user program instead of stopping at its entry\n"
               "  --unpaced             do not wait for the host's clock (emulated time runs freely)\n"
               "  --run-for MS          end the run after MS milliseconds of emulated time\n"
               "  --trace-uart FILE     the cycle of every flash program or erase, 'flash CYCLE ADDR\n"
               "                        LEN'; of every character the program takes from or writes\n"
               "                        to the UART's data register, 'rx|tx CYCLE BYTE' (EK-LM3S6965);\n"
               "                        of every CAN frame the controller takes from or sends on the\n"
               "                        bus, 'canrx|cantx CYCLE ID DATA' (STM32; ID in hex, bit 31 set\n"
               "                        for a 29-bit one; DATA the bytes in hex, '-' for none)\n"
               "  --record FILE         each change of the board's LED, each start of the user\n"
               "                        program and each system reset, in microseconds of emulated\n"
               "                        time: 'US led 0|1', 'US start 0x<entry>', 'US reset'\n"
               "  --start-at ADDR       resets take the stack pointer and entry from the vector\n"
               "                        table at ADDR instead of address 0 (a program without its\n"
               "                        bootloader)\n"
               "  --help                this text\n"
               "One instruction counts as one clock cycle at the board's system clock.\n"
               "Output and exit status: 'user program started at 0x<entry>' and 0 when the\n"
               "user program is started; 'power cut' and 3; 'assertion failed at <file>:<line>'\n"
               "or 'fault: <what, where>' and 4; 'time limit' and 6; 2 on bad options. At exit\n"
               "the instructions executed go to standard error.\n");
}

// Parses an unsigned number that must fill the whole argument. The first character has to be a
// digit because strtoull would also take leading blanks and a sign, turning "-1" into a huge
// count. Base 0 accepts prefixes: "0x4000" gives 16384 and "010" gives 8. On failure *value keeps
// its old content.
bool ParseCount(const char *text, std::uint64_t *value, int base = 10)
{
  if (text == nullptr || *text < '0' || *text > '9') return false;
  char *end = nullptr;
  // strtoull sets errno on overflow but never clears it, so an older error would otherwise be
  // taken for this one. The test of *end refuses trailing text such as "12ms".
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, base);
  if (errno != 0 || *end != '\0') return false;
  *value = v;
  return true;
}

// Returns the exit status, so that main can report and leave in one statement.
int Bad(const std::string &what)
{
  std::fprintf(stderr, "kavimor_emu: %s\n", what.c_str());
  Usage(stderr);
  return kExitBadOptions;
}

}  // namespace

// Parses the options, then prepares the flash, the serial link and the emulator in that order, and
// runs. The emulator keeps references to the board and the flash and is given a pointer to the
// link, so all of these are declared before it and are destroyed after it.
int main(int argc, char **argv)
{
  emu::Options opt;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Only a look ahead, null at the last argument; an option that takes a value must also advance
    // i, or the value would be parsed as the next option.
    const char *value = (i + 1 < argc) ? argv[i + 1] : nullptr;
    // Stores the value and steps over it; false, with nothing changed, when the command line ends
    // here.
    auto need = [&](std::string *into) {
      if (value == nullptr) return false;
      *into = value;
      ++i;
      return true;
    };
    bool ok = true;
    if (a == "--help") {
      Usage(stdout);
      return 0;
    } else if (a == "--board") {
      ok = need(&opt.board);
    } else if (a == "--image") {
      std::string v;
      ok = need(&v);
      opt.images.push_back(v);
    } else if (a == "--flash") {
      ok = need(&opt.flash);
    } else if (a == "--rs232") {
      ok = need(&opt.rs232);
    } else if (a == "--can") {
      ok = need(&opt.can) && !opt.can.empty();
    } else if (a == "--sd") {
      ok = need(&opt.sd);
    } else if (a == "--usb") {
      ok = need(&opt.usb);
    } else if (a == "--usb-descriptors") {
      ok = need(&opt.usb_descriptors);
    } else if (a == "--trace-uart") {
      ok = need(&opt.trace_uart);
    } else if (a == "--button") {
      std::string v;
      ok = need(&v) && (v == "pressed" || v == "released");
      opt.button_pressed = (v == "pressed");
    } else if (a == "--cut-after") {
      ok = ParseCount(value, &opt.cut_after);
      // A separate flag, so that a count of 0 given by the user differs from no count at all.
      opt.has_cut = ok;
      // Stepping on without a check is fine when the value is missing: ok is then false and the
      // loop is left below.
      ++i;
    } else if (a == "--run-for") {
      ok = ParseCount(value, &opt.run_for_ms);
      opt.has_run_for = ok;
      ++i;
    } else if (a == "--record") {
      ok = need(&opt.record);
    } else if (a == "--start-at") {
      std::uint64_t v = 0U;
      // Base 0 allows a hexadecimal address. The limit is the highest word-aligned 32-bit address,
      // so the cast below loses no bits; 0x08004002 is refused because it leaves 2 when divided by
      // 4.
      ok = ParseCount(value, &v, 0) && v <= 0xFFFFFFFCU && (v % 4U) == 0U;
      opt.start_at = static_cast<kvr_addr>(v);
      opt.has_start_at = ok;
      ++i;
    } else if (a == "--run-user") {
      opt.run_user = true;
    } else if (a == "--unpaced") {
      opt.unpaced = true;
    } else {
      return Bad("unknown option '" + a + "'");
    }
    // Builds, for example, "option '--run-for' needs a value, not '5s'"; the last part is dropped
    // when no argument followed.
    const char *wanted = a == "--button" ? "pressed or released" : a == "--can" ? "a UDP port" : "a value";
    if (!ok) return Bad("option '" + a + "' needs " + wanted +
                        (value != nullptr ? std::string(", not '") + value + "'" : std::string()));
  }
  const emu::Board *board = emu::FindBoard(opt.board);
  if (board == nullptr) return Bad(opt.board.empty() ? "--board is missing" : "unknown board '" + opt.board + "'");
  if (!opt.usb_descriptors.empty() && opt.usb.empty()) return Bad("--usb-descriptors needs --usb");

  host::NorFlash flash(board->flash, "flash");
  // The base is compared first, since subtracting it from a lower address would wrap around. The 8
  // bytes are the table's first two words, the stack pointer and the entry: with a flash of
  // 0x10000 bytes at 0x08000000, 0x0800FFF8 is accepted and 0x0800FFFC is not.
  if (opt.has_start_at && (opt.start_at < flash.Base() || opt.start_at - flash.Base() + 8U > flash.Size())) {
    return Bad("--start-at: the vector table must lie in the flash");
  }
  std::string error;
  // Attached before the images are loaded, so that they go on top of what the file holds.
  if (!opt.flash.empty() && !flash.AttachFile(opt.flash, &error)) return Bad(error);
  // One map serves every image; a name found again in a later image replaces the earlier address.
  std::map<std::string, kvr_addr> symbols;
  for (const std::string &path : opt.images) {
    std::vector<emu::Segment> segments;
    if (!emu::LoadImage(path, flash.Base(), &segments, &symbols, &error)) return Bad(error);
    for (const emu::Segment &s : segments) {
      if (!flash.Load(s.addr, s.data.data(), static_cast<kvr_int32u>(s.data.size()))) {
        // The end address shown is inclusive: 0x20 bytes at 0x0800FFF0 are reported as ending at
        // 0x0801000F. A long path is cut to what the buffer holds.
        char text[160];
        std::snprintf(text, sizeof text, "%s: bytes at 0x%08X..0x%08zX lie outside the flash", path.c_str(), s.addr,
                      s.addr + s.data.size() - 1U);
        return Bad(text);
      }
    }
  }
  // Armed only after the images are in, so that writing them cannot use up the count.
  if (opt.has_cut) flash.CutAfter(opt.cut_after);

  runner::PtyLink link;
  if (!opt.rs232.empty() && !link.Open(opt.rs232, &error)) return Bad(error);
  emu::Emulator emulator(*board, opt, flash);
  // Without --rs232 the link was never opened, and the emulator gets a null pointer instead.
  if (!emulator.SetUp(link.IsOpen() ? &link : nullptr, symbols, &error)) return Bad(error);
  // The strings joined here are temporaries that live until the call has finished, which keeps
  // their c_str() pointers valid.
  std::fprintf(stderr, "kavimor_emu: board %s, flash %s, %s%s%s\n", board->name,
               opt.flash.empty() ? "in memory only" : opt.flash.c_str(),
               opt.rs232.empty() ? "no serial link" : ("UART on " + opt.rs232).c_str(),
               opt.can.empty() ? "" : (", CAN on UDP port " + opt.can).c_str(),
               opt.usb.empty() ? "" : (", USB on " + opt.usb).c_str());
  const emu::Outcome outcome = emulator.Run();
  std::fprintf(stderr, "kavimor_emu: %s\n", emulator.Summary().c_str());
  // The enumerators' values are the exit statuses listed in the usage text, so renumbering them
  // would change what callers of the program see.
  return static_cast<int>(outcome);
}
