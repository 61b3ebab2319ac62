// Boards of the image emulator as data: the chip's memory (flash geometry, RAM), where the
// user program starts, and a factory that builds the chip's peripheral models for one run
// and wires them to the run's options. The core knows nothing of any chip: a board adds
// its models through this interface only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device.h"
#include "kvr_types.h"
#include "nor_flash.h"

namespace runner {
class PtyLink;
}

namespace emu {

struct Options {
  std::string board;
  std::vector<std::string> images;
  std::string flash, rs232, sd;
  std::string can;  // PORT of the UDP CAN channel (CAN boards)
  bool button_pressed = false;
  bool has_cut = false;
  std::uint64_t cut_after = 0U;
  bool run_user = false;
  bool unpaced = false;
  bool has_run_for = false;
  std::uint64_t run_for_ms = 0U;
  std::string trace_uart;  // FILE: the cycle of each character taken from / written to the UART, and of each CAN frame
  std::string record;      // FILE: the LED's changes, program starts and resets in emulated time
  bool has_start_at = false;
  kvr_addr start_at = 0U;  // the vector table a reset starts from (default: address 0)
  std::string usb;              // LINK: the bulk endpoints on a pseudo-terminal, a USB host on the bus
  std::string usb_descriptors;  // FILE: the descriptors of every enumeration the USB host did
};

// Callbacks from the chip to the emulator core.
struct CoreHooks {
  std::function<void()> clock_changed;                        // after the system clock changed
  std::function<void(kvr_addr addr, kvr_int32u len)> flash_changed;  // after a program or erase
  std::function<std::uint64_t()> cycles;                      // instructions executed so far
  // One line of the run's record (--record), stamped with the emulated time.
  std::function<void(const std::string &event)> record;
  std::function<std::uint64_t()> emulated_ns;                 // emulated time so far
};

// The peripherals of one run.
class Chip {
 public:
  virtual ~Chip() = default;
  virtual std::vector<host::DeviceMapping> Devices() = 0;
  virtual kvr_int32u ClockHz() = 0;
  // Peripheral registers back to their reset values (flash contents and RAM stay).
  virtual void SystemReset() = 0;
  // Empty when the CPU may access `device` now; otherwise why not (a clock gate that is
  // off): the access ends the run as the bus fault it is on the chip.
  virtual std::string CheckAccess(const host::Device *device) { (void)device; return ""; }
  // Chips whose flash controller programs by stores to the flash array (STM32): the store
  // of `size` bytes at `addr` goes to the controller instead of the array. False: the flash
  // is read-only to the CPU.
  virtual bool FlashTakesStores() const { return false; }
  virtual void FlashStore(kvr_addr addr, kvr_int32u value, unsigned size) { (void)addr; (void)value; (void)size; }
  // Where address 0 points now (the boot alias; a remap may put RAM there): exception
  // vectors read through a vector table at 0 come from there.
  virtual kvr_addr AddressZero(kvr_addr flash_base) { return flash_base; }
  // Called between slices of execution: exchange with the host (terminal, files).
  virtual void Poll() {}
  // The run ends at the user program's entry while the chip runs on: what its transmitters
  // already hold still reaches the host (the last characters of a response).
  virtual void ProgramStarted() {}
  // Empty, or misuse a peripheral model recorded that the chip or what it drives would not
  // survive (a card clocked too fast): checked between slices, it ends the run as a fault.
  virtual std::string Misuse() { return ""; }
  // What the run recorded, for the summary on standard error (LED changes, ...).
  virtual std::string Summary() { return ""; }
};

struct Board {
  const char *name;             // the deliverable's name without "kavimor_"
  int cpu_model;                // Unicorn's UC_CPU_ARM_* value
  host::NorFlash::Geometry flash;  // also mapped at address 0 when its base is not 0
  kvr_addr ram_base;
  kvr_int32u ram_size;
  kvr_addr user_base;           // entry into [user_base, flash end) = user program started
  const char *options;          // the options it serves, for --help and refusals
  // Builds the chip for a run; false with a message on a bad option.
  std::function<std::unique_ptr<Chip>(const Options &, host::NorFlash &, runner::PtyLink *, const CoreHooks &,
                                      std::string *error)>
      make_chip;
  // Where the CPU fetches its vector table at reset (an alias of the flash when it is not
  // the flash's own address).
  kvr_addr boot_address = 0U;
};

// Every board the emulator knows, and the one with `name` (nullptr when unknown).
const std::vector<Board> &Boards();
const Board *FindBoard(const std::string &name);

}  // namespace emu
