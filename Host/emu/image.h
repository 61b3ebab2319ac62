// Flash images for the emulator: an ELF file's loadable segments at their physical
// addresses, or a raw binary at the flash's base; and the address of a symbol of an ELF.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kvr_types.h"

namespace emu {

struct Segment {
  kvr_addr addr;
  std::vector<kvr_int8u> data;
};

// Reads `path` (ELF when it starts with the ELF magic, raw binary at `bin_base` otherwise).
// False with a message on an unreadable or malformed file.
bool LoadImage(const std::string &path, kvr_addr bin_base, std::vector<Segment> *segments,
               std::map<std::string, kvr_addr> *symbols, std::string *error);

}  // namespace emu
