// The board's side of the end-to-end tests.
#include "board_side.h"

#include <cstdio>
#include <stdexcept>

#include "fat_image.h"
#include "file_hooks.h"

// Supplies the firmware path and the serial echo that the shared file hooks expect from a board,
// and makes the test input. The echo gathers in one global string, which tests must clear
// themselves. MakeSrec writes every part to a binary file and has objcopy or srec_cat convert it.
const kvr_char firmwareFilename[] = "/userapp_olimex_stm32p405.srec";

void FileLogEchoChar(kvr_char c) { e2e::echo += c; }
void FileLogEchoDrain(void) {}

namespace e2e {

std::string echo;

std::string Bin(std::size_t n, unsigned seed)
{
  std::string s(n, '\0');
  unsigned x = seed * 2654435761u + 1;
  for (char &c : s) {
    x = x * 1103515245u + 12345u;
    // Takes bits 16 to 23, because the lowest bits of such a generator repeat after a few steps.
    c = static_cast<char>(x >> 16);
  }
  return s;
}

std::string Hex(kvr_addr a)
{
  char b[16];
  std::snprintf(b, sizeof b, "0x%08X", a);
  return b;
}

std::string WithCrLf(const std::string &s)
{
  std::string out;
  for (char c : s) out += (c == '\n') ? std::string("\r\n") : std::string(1, c);
  return out;
}

std::string MakeSrec(const std::string &dir, const std::vector<Part> &parts, const std::string &tool, bool crlf)
{
  std::string inputs;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string bin = dir + "/part" + std::to_string(i) + ".bin";
    fatimg::WriteFile(bin, parts[i].bytes);
    inputs += " '" + bin + "' -binary -offset " + Hex(parts[i].base);
  }
  const std::string out = dir + "/app.srec";
  std::string cmd;
  if (tool == "srec_cat") {
    cmd = "srec_cat" + inputs + " -o '" + out + "' -motorola";
  } else {
    // Only the first part is converted here; an empty list makes at() throw.
    cmd = "objcopy -I binary -O srec " + tool + " --change-addresses=" + Hex(parts.at(0).base) + " '" + dir +
          "/part0.bin' '" + out + "'";
  }
  int status = 0;
  const std::string msg = fatimg::Run(cmd, &status);
  if (status != 0) throw std::runtime_error(cmd + "\n" + msg);
  if (crlf) fatimg::Run("sed -i 's/$/\\r/' '" + out + "'");
  return out;
}

}  // namespace e2e
