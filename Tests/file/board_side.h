// The board's side of the end-to-end tests: the firmware file name and the serial echo that
// the boards' shared file hooks call, and helpers for the binaries and texts compared.
#pragma once

#include <string>
#include <vector>

#include "boot.h"

namespace e2e {
extern std::string echo;   // what the hooks echoed on the serial link
// Deterministic pseudo-random bytes.
std::string Bin(std::size_t n, unsigned seed);
// 0x followed by 8 upper-case hexadecimal digits.
std::string Hex(kvr_addr a);
// LF written as CR LF, as the log file stores it.
std::string WithCrLf(const std::string &s);

struct Part {
  kvr_addr base;
  std::string bytes;
};
// The S-record file of the parts, made in dir by objcopy (tool: its options; one part) or by
// srec_cat (tool "srec_cat"); with crlf its line ends become CR LF. Answers its path.
std::string MakeSrec(const std::string &dir, const std::vector<Part> &parts, const std::string &tool,
                     bool crlf = false);
}  // namespace e2e
