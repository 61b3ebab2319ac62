// The board table of the image emulator. A new board adds one row and its chip factory.
#include <unicorn/unicorn.h>

#include "board.h"

namespace emu {

// These prototypes are declared by hand, so a parameter list that drifts from its definition shows
// up as an unresolved symbol at link time rather than as a compile error.
std::unique_ptr<Chip> MakeEkLm3s6965(const Options &, host::NorFlash &, runner::PtyLink *, const CoreHooks &,
                                     std::string *);
std::unique_ptr<Chip> MakeStm32(const Options &, host::NorFlash &, runner::PtyLink *, const CoreHooks &, std::string *);
// Each STM32 row passes its own board name to this function, so renaming a board means changing
// both strings in its row.
host::NorFlash::Geometry Stm32Flash(const char *board);

// Option text differs by row: the SD variant adds --sd, the USB variants add --usb, and
// kStm32UsbOptions has neither --rs232 nor --can.
constexpr const char *kStm32Options = "--flash, --rs232, --can (CAN boards), --button, --cut-after";
constexpr const char *kStm32SdOptions = "--flash, --rs232, --can (CAN boards), --sd, --button, --cut-after";
constexpr const char *kStm32UsbUartOptions = "--flash, --rs232, --can, --usb, --button, --cut-after";
constexpr const char *kStm32UsbOptions = "--flash, --usb, --button, --cut-after";
// Cortex-M7 STM32s boot from their flash's alias on the instruction TCM interface.
constexpr kvr_addr kF7BootAddress = 0x00200000U;

// The table is a function-local static, built on the first call, so Stm32Flash runs then and not
// during static initialisation. The vector is const and lives until the program exits, which is
// what lets FindBoard hand out plain pointers into it.
const std::vector<Board> &Boards()
{
  // After the name and CPU model come flash geometry, RAM base, RAM size, first address of the
  // user program, option text, chip factory and, for stm32f746, a boot address. The stm32f091 row
  // thus gives RAM from 0x20000000 to 0x20007FFF and a user program from 0x08002800.
  static const std::vector<Board> boards = {
      {"ek_lm3s6965", UC_CPU_ARM_CORTEX_M3,
       host::NorFlash::Geometry{0x00000000U, host::NorFlash::Uniform(256U, 0x400U), 4U, 0xFFU}, 0x20000000U, 0x10000U,
       0x8000U, "--flash, --rs232, --sd, --button, --cut-after", MakeEkLm3s6965},
      // STM32: flash at 0x08000000, booted through its alias at 0; RAM as the image links it.
      {"stm32f091", UC_CPU_ARM_CORTEX_M0, Stm32Flash("stm32f091"), 0x20000000U, 0x8000U, 0x08002800U, kStm32Options,
       MakeStm32},
      {"stm32f051", UC_CPU_ARM_CORTEX_M0, Stm32Flash("stm32f051"), 0x20000000U, 0x2000U, 0x08002000U, kStm32Options,
       MakeStm32},
      {"nucleo_stm32f103rb", UC_CPU_ARM_CORTEX_M3, Stm32Flash("nucleo_stm32f103rb"), 0x20000000U, 0x5000U, 0x08002000U,
       kStm32Options, MakeStm32},
      {"olimex_stm32p103", UC_CPU_ARM_CORTEX_M3, Stm32Flash("olimex_stm32p103"), 0x20000000U, 0x5000U, 0x08006000U,
       kStm32SdOptions, MakeStm32},
      {"stm32f207", UC_CPU_ARM_CORTEX_M3, Stm32Flash("stm32f207"), 0x20000000U, 0x20000U, 0x08008000U, kStm32SdOptions,
       MakeStm32},
      {"stm32l476", UC_CPU_ARM_CORTEX_M4, Stm32Flash("stm32l476"), 0x20000000U, 0x18000U, 0x08002800U, kStm32Options,
       MakeStm32},
      // Cortex-M0+: Unicorn's Cortex-M0 runs the same Armv6-M instructions; VTOR is the emulator's.
      {"stm32g071", UC_CPU_ARM_CORTEX_M0, Stm32Flash("stm32g071"), 0x20000000U, 0x9000U, 0x08002000U, kStm32Options,
       MakeStm32},
      {"olimex_stm32e407", UC_CPU_ARM_CORTEX_M4, Stm32Flash("olimex_stm32e407"), 0x20000000U, 0x20000U, 0x08008000U,
       kStm32SdOptions, MakeStm32},
      // Program only: run with --start-at 0x08002000.
      {"nucleo_stm32f303k8", UC_CPU_ARM_CORTEX_M4, Stm32Flash("nucleo_stm32f303k8"), 0x20000000U, 0x3000U, 0x08002000U,
       kStm32Options, MakeStm32},
      // The USB boards.
      {"olimex_stm32p405", UC_CPU_ARM_CORTEX_M4, Stm32Flash("olimex_stm32p405"), 0x20000000U, 0x20000U, 0x08008000U,
       kStm32UsbUartOptions, MakeStm32},
      {"olimexino_stm32", UC_CPU_ARM_CORTEX_M3, Stm32Flash("olimexino_stm32"), 0x20000000U, 0x5000U, 0x08008000U,
       kStm32UsbOptions, MakeStm32},
      {"stm32f746", UC_CPU_ARM_CORTEX_M7, Stm32Flash("stm32f746"), 0x20000000U, 0x50000U, 0x08008000U,
       kStm32UsbUartOptions, MakeStm32, kF7BootAddress},
      {"stm32f303", UC_CPU_ARM_CORTEX_M4, Stm32Flash("stm32f303"), 0x20000000U, 0xA000U, 0x08004000U, kStm32UsbOptions,
       MakeStm32},
      {"olimex_stm32h103", UC_CPU_ARM_CORTEX_M3, Stm32Flash("olimex_stm32h103"), 0x20000000U, 0x5000U, 0x08004000U,
       kStm32UsbOptions, MakeStm32},
  };
  return boards;
}

// Exact, case-sensitive search in table order. An unknown or empty name gives null, so callers
// must test the result; a row that is found still belongs to the table and must not be freed.
const Board *FindBoard(const std::string &name)
{
  for (const Board &b : Boards()) {
    if (name == b.name) return &b;
  }
  return nullptr;
}

}  // namespace emu
