// The emulator core: a Unicorn Arm M-class CPU with the board's flash and RAM, the system
// control space (cortexm_system.h) and the chip's devices on its bus, exception entry and
// return done here as the architecture defines them, system reset, and the run loop that
// counts instructions as clock cycles, ticks the devices and, unless unpaced, keeps
// emulated time from running ahead of the host's clock.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board.h"
#include "cortexm_system.h"

struct uc_struct;

namespace emu {

// How a run ended, with its exit status.
enum class Outcome { kProgramStarted = 0, kPowerCut = 3, kFault = 4, kTimeLimit = 6 };

class Emulator {
 public:
  Emulator(const Board &board, const Options &opt, host::NorFlash &flash);
  ~Emulator();
  Emulator(const Emulator &) = delete;
  Emulator &operator=(const Emulator &) = delete;

  // Builds the chip (false with a message on bad options) and maps everything.
  bool SetUp(runner::PtyLink *link, const std::map<std::string, kvr_addr> &symbols, std::string *error);
  // Runs from the reset vector until something ends the run; prints the outcome's line.
  Outcome Run();

  std::uint64_t Instructions() const { return cycles_; }
  double EmulatedSeconds() const;
  std::string Summary() const;

  // ---- used by the Unicorn callbacks ----
  struct Mmio;
  void OnBlock(kvr_addr addr, kvr_int32u size);
  kvr_int32u DeviceRead(Mmio &m, kvr_addr offset, unsigned size);
  void DeviceWrite(Mmio &m, kvr_addr offset, unsigned size, kvr_int32u value);
  bool OnUnmapped(int type, kvr_addr addr, int size, kvr_int32u value);
  void OnFlashStore(kvr_addr addr, int size, kvr_int32u value);
  bool Accessible(Mmio &m, kvr_addr offset);
  void OnInvalidInstruction();
  void OnInterrupt(kvr_int32u intno);

 private:
  enum class Stop { kNone, kSlice, kProgramStarted, kPowerCut, kFault, kReset, kExcReturn, kAssert };
  void MapBus();
  void PutBackFlash();
  void ResetCpu();
  void Halt(Stop why);
  void Defer(Stop why);
  void Fault(const std::string &what);
  void TickDevices();
  void TakeException(int exc);
  bool ReturnFromException(kvr_addr exc_return);
  kvr_int32u ReadWord(kvr_addr addr);
  void WriteWord(kvr_addr addr, kvr_int32u value);
  kvr_int32u Reg(int reg);
  void SetReg(int reg, kvr_int32u value);
  void Pace();
  std::uint64_t InstructionsIn(kvr_addr addr, kvr_int32u size);
  void ClockChanged();
  void Record(const std::string &event);

  const Board &board_;
  Options opt_;
  host::NorFlash &flash_;
  uc_struct *uc_ = nullptr;
  std::unique_ptr<Chip> chip_;
  std::vector<std::unique_ptr<Mmio>> mmio_;
  std::vector<std::unique_ptr<host::Device>> page_devices_;  // models sharing a page of the bus
  CortexMSystem scs_{&cycles_};
  std::vector<kvr_int8u> ram_;

  std::uint64_t cycles_ = 0U;       // instructions executed = clock cycles
  std::uint64_t slice_end_ = 0U;
  // Emulated time: nanoseconds at the last clock change plus cycles since at the clock rate.
  double time_base_ns_ = 0.0;
  std::uint64_t time_base_cycles_ = 0U;
  kvr_int32u clock_hz_ = 0U;
  std::uint64_t host_start_ns_ = 0U;

  Stop stop_ = Stop::kNone;
  Stop deferred_ = Stop::kNone;  // stop requested from inside a device access
  kvr_addr stop_pc_ = 0U;
  bool stop_pc_valid_ = false;
  std::uint64_t stop_block_ = 0U;  // instructions of the block whose hook stopped the run
  std::map<kvr_addr, std::pair<kvr_int32u, std::uint64_t>> block_sizes_;  // start: bytes, instructions
  // The blocks' counts looked up last, by start address: spares the map lookup on each block.
  struct BlockCount {
    kvr_addr addr;
    kvr_int32u size;
    std::uint64_t instructions;
    bool valid;
  };
  static constexpr std::size_t kBlockCacheSize = 4096U;
  std::vector<BlockCount> block_cache_ = std::vector<BlockCount>(kBlockCacheSize, BlockCount{0U, 0U, 0U, false});
  std::string fault_;
  kvr_addr exc_return_ = 0U;
  kvr_addr user_entry_ = 0U;
  bool in_user_ = false;
  bool flash_stores_ = false;  // the chip's flash controller takes stores to the array
  kvr_addr assert_addr_ = 0U;  // AssertFailure's address when the image's symbols are known
  std::FILE *record_ = nullptr;  // --record
  std::vector<int> active_;    // exceptions being handled, innermost last
  std::vector<bool> saved_psp_;
  std::map<kvr_addr, int> unowned_;
  // Flash bytes as the controller left them after a store to the array, put back once the
  // engine's own store of the raw value has landed (at the next block).
  std::vector<std::pair<kvr_addr, std::vector<kvr_int8u>>> flash_fixups_;
  std::vector<std::pair<kvr_addr, kvr_int32u>> changed_;  // flash ranges changed in this slice  // accesses to addresses no model owns
};

}  // namespace emu
