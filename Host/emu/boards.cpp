// The board table of the image emulator. A new board adds one row and its chip factory.
#include <unicorn/unicorn.h>

#include "board.h"

namespace emu {

std::unique_ptr<Chip> MakeEkLm3s6965(const Options &, host::NorFlash &, runner::PtyLink *, const CoreHooks &,
                                     std::string *);

const std::vector<Board> &Boards()
{
  static const std::vector<Board> boards = {
      {"ek_lm3s6965", UC_CPU_ARM_CORTEX_M3,
       host::NorFlash::Geometry{0x00000000U, host::NorFlash::Uniform(256U, 0x400U), 4U, 0xFFU}, 0x20000000U, 0x10000U,
       0x8000U, "--flash, --rs232, --sd, --button, --cut-after", MakeEkLm3s6965},
  };
  return boards;
}

const Board *FindBoard(const std::string &name)
{
  for (const Board &b : Boards()) {
    if (name == b.name) return &b;
  }
  return nullptr;
}

}  // namespace emu
