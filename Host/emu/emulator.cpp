/*
 * Runs a board's flash image on Unicorn's Arm core and supplies what the engine leaves out: device
 * models, exception entry and return, emulated time and flash writes. SetUp has to succeed before
 * Run; it makes the chip, opens the engine, maps the bus and installs the hooks. Run then works in
 * slices: it takes a pending exception, starts the engine until a hook stops it, and handles the
 * reason left in stop_. Hooks called from inside the engine do not finish the run themselves but
 * leave a stop reason, a fault text or queued changes for Run to act on. The counter cycles_,
 * advanced block by block, is the common clock of SysTick, the devices and the time limit.
 */
#include "emulator.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <thread>

#include "host_sim.h"
#include "runner.h"

namespace emu {

// One mapped range of the bus. The engine keeps its address as callback data, so an Mmio must
// neither move nor die while the engine is open.
struct Emulator::Mmio {
  Emulator *emu;
  host::Device *device;  // nullptr: no model owns the range
  std::size_t index;     // in the chip's device list (refreshed after a system reset)
  kvr_addr base;
  kvr_int32u size;
  std::string name;
  // Cycle up to which the device has been ticked. DeviceRead, DeviceWrite and TickDevices share
  // it, so no stretch of time is delivered twice.
  std::uint64_t last_tick;
};

namespace {

constexpr std::uint64_t kSliceCycles = 20000U;     // longest stretch between device ticks
constexpr kvr_addr kExcReturnFirst = 0xFFFFFFE0U;  // fetches from here on are EXC_RETURN values
constexpr kvr_addr kPeripheralBase = 0x40000000U, kPeripheralSize = 0x00100000U;
constexpr kvr_addr kPpbBase = 0xE0000000U, kPpbSize = 0x00100000U;
constexpr kvr_int32u kPage = 0x1000U;
// Bit 9 of the stacked xPSR, which records that exception entry inserted four bytes to align the
// stack.
constexpr kvr_int32u kFrameAlignBit = 1U << 9;
constexpr int kExcSvc = 11;

// Uses the steady clock because pacing works with differences, which a change of the wall clock
// would upset.
std::uint64_t HostNs()
{
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch()).count());
}

// Models that share a page of the bus (1 KiB register blocks on STM32): the engine maps
// whole pages, so one page device hands each access to the model at its offset.
class PageDevice : public host::Device {
 public:
  struct Part {
    kvr_addr offset;
    kvr_int32u size;
    host::Device *device;
    std::size_t index;  // in the chip's device list
  };
  explicit PageDevice(std::vector<Part> parts) : parts_(std::move(parts)) {}
  // After a system reset: the chip's models as its list now gives them.
  void Refresh(const std::vector<host::DeviceMapping> &chip)
  {
    // The index stays good across a reset while the pointer may not, so the pointer is looked up
    // again. The chip has to list its devices in the same order as before.
    for (Part &p : parts_) p.device = chip[p.index].device;
  }
  kvr_int32u Read(kvr_addr offset) override
  {
    const Part *p = At(offset);
    // A gap between models reads 0, and writes to it are dropped.
    return p != nullptr ? p->device->Read(offset - p->offset) : 0U;
  }
  void Write(kvr_addr offset, kvr_int32u value) override
  {
    if (const Part *p = At(offset)) p->device->Write(offset - p->offset, value);
  }
  void Tick(std::uint64_t cycles) override
  {
    for (const Part &p : parts_) p.device->Tick(cycles);
  }

 private:
  const Part *At(kvr_addr offset) const
  {
    for (const Part &p : parts_) {
      // Testing offset >= p.offset first keeps the unsigned subtraction from wrapping. A part at
      // 0x400 of size 0x400 takes 0x400 to 0x7FF.
      if (offset >= p.offset && offset - p.offset < p.size) return &p;
    }
    return nullptr;
  }
  std::vector<Part> parts_;
};

void BlockHook(uc_engine *, uint64_t address, uint32_t size, void *user)
{
  static_cast<Emulator *>(user)->OnBlock(static_cast<kvr_addr>(address), size);
}

uint64_t MmioRead(uc_engine *, uint64_t offset, unsigned size, void *user)
{
  auto *m = static_cast<Emulator::Mmio *>(user);
  return m->emu->DeviceRead(*m, static_cast<kvr_addr>(offset), size);
}

void MmioWrite(uc_engine *, uint64_t offset, unsigned size, uint64_t value, void *user)
{
  auto *m = static_cast<Emulator::Mmio *>(user);
  m->emu->DeviceWrite(*m, static_cast<kvr_addr>(offset), size, static_cast<kvr_int32u>(value));
}

bool UnmappedHook(uc_engine *, uc_mem_type type, uint64_t address, int size, int64_t, void *user)
{
  static_cast<Emulator *>(user)->OnUnmapped(type, static_cast<kvr_addr>(address), size);
  // Returning false tells Unicorn the access was not repaired, so uc_emu_start ends with an error;
  // Run ignores that error when the hook has already set a stop reason.
  return false;
}

void FlashWriteHook(uc_engine *, uc_mem_type, uint64_t address, int size, int64_t value, void *user)
{
  static_cast<Emulator *>(user)->OnFlashStore(static_cast<kvr_addr>(address), size, static_cast<kvr_int32u>(value));
}

bool InvalidHook(uc_engine *, void *user)
{
  static_cast<Emulator *>(user)->OnInvalidInstruction();
  return false;
}

void InterruptHook(uc_engine *, uint32_t intno, void *user) { static_cast<Emulator *>(user)->OnInterrupt(intno); }

const char *AccessName(int type)
{
  switch (type) {
    case UC_MEM_READ_UNMAPPED: return "read of unmapped address";
    case UC_MEM_WRITE_UNMAPPED: return "write to unmapped address";
    case UC_MEM_FETCH_UNMAPPED: return "instruction fetch from unmapped address";
    case UC_MEM_WRITE_PROT: return "write to read-only memory at";
    case UC_MEM_FETCH_PROT: return "instruction fetch from non-executable memory at";
    default: return "access to";
  }
}

}  // namespace

Emulator::Emulator(const Board &board, const Options &opt, host::NorFlash &flash)
    : board_(board), opt_(opt), flash_(flash), ram_(board.ram_size, 0U)
{
}

Emulator::~Emulator()
{
  // Closing here, in the destructor's body, comes before the members are destroyed: the engine
  // still holds pointers to ram_ and to the Mmio records.
  if (uc_ != nullptr) uc_close(uc_);
  if (record_ != nullptr) std::fclose(record_);
}

void Emulator::Record(const std::string &event)
{
  if (record_ == nullptr) return;
  // Whole microseconds of emulated time; each line at once, for a reader that follows the run.
  std::fprintf(record_, "%llu %s\n", static_cast<unsigned long long>(EmulatedSeconds() * 1e6), event.c_str());
  std::fflush(record_);
}

// Makes the chip before the engine, because MapBus asks it for its devices. On failure it fills
// *error and returns false, and the destructor releases whatever was opened.
bool Emulator::SetUp(runner::PtyLink *link, const std::map<std::string, kvr_addr> &symbols, std::string *error)
{
  CoreHooks hooks;
  hooks.clock_changed = [this] { ClockChanged(); };
  hooks.flash_changed = [this](kvr_addr addr, kvr_int32u len) {
    // Code translated from the changed range is dropped at the end of this slice.
    changed_.emplace_back(addr, len);
    // A slice end is enough here: Run drops the queued ranges from the translation cache between
    // two engine runs.
    Defer(Stop::kSlice);
  };
  hooks.cycles = [this] { return cycles_; };
  hooks.emulated_ns = [this] { return static_cast<std::uint64_t>(EmulatedSeconds() * 1e9); };
  hooks.record = [this](const std::string &event) { Record(event); };
  if (!opt_.record.empty()) {
    record_ = std::fopen(opt_.record.c_str(), "w");
    if (record_ == nullptr) {
      *error = "cannot write " + opt_.record;
      return false;
    }
  }
  chip_ = board_.make_chip(opt_, flash_, link, hooks, error);
  if (!chip_) return false;

  uc_err err = uc_open(UC_ARCH_ARM, static_cast<uc_mode>(UC_MODE_THUMB | UC_MODE_MCLASS), &uc_);
  if (err != UC_ERR_OK) {
    *error = std::string("cannot start Unicorn: ") + uc_strerror(err);
    return false;
  }
  // Unicorn takes a CPU model only before its first real use initialises the engine, so this must
  // stay ahead of MapBus.
  uc_ctl_set_cpu_model(uc_, board_.cpu_model);
  MapBus();

  for (const auto &[name, addr] : symbols) {
    // Matches the plain C name and the mangled C++ one whatever its parameters. Bit 0, the Thumb
    // flag, is cleared because OnBlock receives even addresses.
    if (name.rfind("_Z13AssertFailure", 0) == 0 || name == "AssertFailure") assert_addr_ = addr & ~1U;
  }
  uc_hook h;
  // A begin of 1 and an end of 0 form an empty range, which Unicorn takes as "hook the whole
  // address space".
  uc_hook_add(uc_, &h, UC_HOOK_BLOCK, reinterpret_cast<void *>(BlockHook), this, 1, 0);
  uc_hook_add(uc_, &h, UC_HOOK_MEM_UNMAPPED | UC_HOOK_MEM_PROT, reinterpret_cast<void *>(UnmappedHook), this, 1, 0);
  uc_hook_add(uc_, &h, UC_HOOK_INSN_INVALID, reinterpret_cast<void *>(InvalidHook), this, 1, 0);
  uc_hook_add(uc_, &h, UC_HOOK_INTR, reinterpret_cast<void *>(InterruptHook), this, 1, 0);
  clock_hz_ = chip_->ClockHz();
  return true;
}

// Maps flash, alias, RAM, devices and the remaining peripheral pages. Flash and RAM are mapped
// over host memory, so the engine and the models see the same bytes, and neither buffer may be
// reallocated afterwards.
void Emulator::MapBus()
{
  const bool stores = chip_->FlashTakesStores();
  // Without write permission a store to flash reaches UnmappedHook and ends as a fault. With it,
  // FlashWriteHook passes the store to the chip.
  uc_mem_map_ptr(uc_, flash_.Base(), flash_.Size(), UC_PROT_READ | UC_PROT_EXEC | (stores ? UC_PROT_WRITE : 0),
                 flash_.Bytes().data());
  if (stores) {
    uc_hook h;
    uc_hook_add(uc_, &h, UC_HOOK_MEM_WRITE, reinterpret_cast<void *>(FlashWriteHook), this, flash_.Base(),
                flash_.Base() + flash_.Size() - 1U);
  }
  // Chips whose flash lies elsewhere boot from an alias of it (at address 0 on most).
  if (flash_.Base() != board_.boot_address) {
    uc_mem_map_ptr(uc_, board_.boot_address, flash_.Size(), UC_PROT_READ | UC_PROT_EXEC, flash_.Bytes().data());
  }
  uc_mem_map_ptr(uc_, board_.ram_base, board_.ram_size, UC_PROT_READ | UC_PROT_WRITE, ram_.data());

  // Each mapping with its index in the chip's list (SIZE_MAX: a page device of the core).
  std::vector<std::pair<host::DeviceMapping, std::size_t>> devices;
  std::map<kvr_addr, std::vector<std::size_t>> shared;  // page: the smaller models in it
  const std::vector<host::DeviceMapping> chip = chip_->Devices();
  for (std::size_t i = 0; i < chip.size(); ++i) {
    const host::DeviceMapping &d = chip[i];
    // Models that start on a page and fill at least one get their own mapping; the others are
    // gathered by page. A 1 KiB block at 0x40013800 goes under page 0x40013000 with offset 0x800.
    if (d.base % kPage == 0U && d.size >= kPage) {
      devices.emplace_back(d, i);
    } else {
      shared[d.base & ~(kPage - 1U)].push_back(i);
    }
  }
  for (const auto &[page, parts] : shared) {
    std::vector<PageDevice::Part> in_page;
    std::string names;
    for (std::size_t i : parts) {
      in_page.push_back({chip[i].base - page, chip[i].size, chip[i].device, i});
      names += (names.empty() ? "" : "/") + chip[i].name;
    }
    page_devices_.push_back(std::make_unique<PageDevice>(std::move(in_page)));
    // SIZE_MAX marks a device that is not in the chip's list, so the reset code in Run leaves this
    // pointer alone and refreshes the parts inside the page device instead.
    devices.emplace_back(host::DeviceMapping{page, kPage, page_devices_.back().get(), names}, SIZE_MAX);
  }
  std::vector<std::pair<kvr_addr, kvr_int32u>> owned;
  auto add = [this, &owned](host::Device *d, std::size_t index, kvr_addr base, kvr_int32u size, const std::string &name) {
    // Rounds up to whole pages, which is the unit the engine maps: 0x1400 becomes 0x2000.
    const kvr_int32u mapped = (size + kPage - 1U) & ~(kPage - 1U);
    // Held through unique_ptr so that the address given to uc_mmio_map stays valid when the vector
    // grows.
    mmio_.push_back(std::make_unique<Mmio>(Mmio{this, d, index, base, mapped, name, 0U}));
    Mmio *m = mmio_.back().get();
    uc_mmio_map(uc_, base, mapped, MmioRead, m, MmioWrite, m);
    owned.emplace_back(base, mapped);
  };
  for (const auto &[d, index] : devices) add(d.device, index, d.base, d.size, d.name);
  add(&scs_, SIZE_MAX, kScsBase, kScsSize, "system control space");
  // What no model owns in the peripheral and private peripheral spaces reads 0 and is
  // recorded: each run of free pages is one mapping (Unicorn's cost grows with their number).
  for (const auto &[first, size] : {std::pair{kPeripheralBase, kPeripheralSize}, std::pair{kPpbBase, kPpbSize}}) {
    kvr_addr run = 0U;
    kvr_int32u run_size = 0U;
    // Ends the current run of free pages and maps it. If the system control space is the sole
    // owner in the private space, this yields two runs: 0xE0000000 with 0xE000 bytes and
    // 0xE000F000 with 0xF1000 bytes.
    auto flush = [&] {
      if (run_size == 0U) return;
      mmio_.push_back(std::make_unique<Mmio>(Mmio{this, nullptr, SIZE_MAX, run, run_size, "", 0U}));
      Mmio *m = mmio_.back().get();
      uc_mmio_map(uc_, run, run_size, MmioRead, m, MmioWrite, m);
      run_size = 0U;
    };
    for (kvr_addr page = first; page < first + size; page += kPage) {
      const bool taken = std::any_of(owned.begin(), owned.end(),
                                     [page](const auto &o) { return page >= o.first && page - o.first < o.second; });
      if (taken) {
        flush();
      } else {
        if (run_size == 0U) run = page;
        run_size += kPage;
      }
    }
    // The last run has no taken page after it to end it, so it is mapped here.
    flush();
  }
}

kvr_int32u Emulator::Reg(int reg)
{
  std::uint32_t v = 0U;
  uc_reg_read(uc_, reg, &v);
  return v;
}

void Emulator::SetReg(int reg, kvr_int32u value) { uc_reg_write(uc_, reg, &value); }

kvr_int32u Emulator::ReadWord(kvr_addr addr)
{
  kvr_int8u b[4] = {};
  // The buffer starts as zeros, so a failed read returns 0 after recording the fault. Callers
  // carry on, and Run stops on fault_ before any more code executes.
  if (uc_mem_read(uc_, addr, b, 4) != UC_ERR_OK) Fault("unreadable address " + std::to_string(addr));
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<kvr_int32u>(b[3]) << 24);
}

void Emulator::WriteWord(kvr_addr addr, kvr_int32u value)
{
  kvr_int8u b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<kvr_int8u>(value >> (8 * i));
  if (uc_mem_write(uc_, addr, b, 4) != UC_ERR_OK) Fault("stack outside RAM while stacking an exception frame");
}

// Gives the core its start state and forgets active exceptions. It is used at the start and after
// a system reset, where it must follow scs_.Reset(), which would otherwise zero the vtor set here.
void Emulator::ResetCpu()
{
  // The vector table at the boot address (the flash or its alias), or where --start-at puts
  // it: stack pointer, reset handler.
  const kvr_addr table = opt_.has_start_at ? opt_.start_at : board_.boot_address;
  const kvr_int32u sp = ReadWord(table), pc = ReadWord(table + 4U);
  scs_.vtor = board_.boot_address;
  for (int r = UC_ARM_REG_R0; r <= UC_ARM_REG_R12; ++r) SetReg(r, 0U);
  SetReg(UC_ARM_REG_PRIMASK, 0U);
  SetReg(UC_ARM_REG_CONTROL, 0U);
  SetReg(UC_ARM_REG_SP, sp);
  SetReg(UC_ARM_REG_LR, 0xFFFFFFFFU);
  // The vector has bit 0 set to mark Thumb code. The register holds the even address, and Run adds
  // the bit again when it starts the engine.
  SetReg(UC_ARM_REG_PC, pc & ~1U);
  active_.clear();
  in_user_ = false;
}

double Emulator::EmulatedSeconds() const
{
  // Time up to the last clock change plus the cycles since then at the present rate: 8000 cycles
  // at 8 MHz add 1 ms.
  const double ns = time_base_ns_ + static_cast<double>(cycles_ - time_base_cycles_) * 1e9 / clock_hz_;
  return ns / 1e9;
}

// Banks the time elapsed at the old rate before loading the new one; in the other order, past
// cycles would be valued at the new clock. After 1 ms at 8 MHz, a switch to 72 MHz makes the next
// 72000 cycles count as one more millisecond.
void Emulator::ClockChanged()
{
  time_base_ns_ = EmulatedSeconds() * 1e9;
  time_base_cycles_ = cycles_;
  clock_hz_ = chip_->ClockHz();
  // Keeps the division in EmulatedSeconds away from zero when the chip reports no clock.
  if (clock_hz_ == 0U) clock_hz_ = 1U;
}

void Emulator::Halt(Stop why)
{
  // The first real reason wins; a mere slice end may be replaced by something more important.
  if (stop_ == Stop::kNone || stop_ == Stop::kSlice) stop_ = why;
  uc_emu_stop(uc_);
}

void Emulator::Defer(Stop why)
{
  // Stopping the engine inside a device access makes it run that access again: the stop
  // happens at the next instruction instead.
  if (deferred_ == Stop::kNone || deferred_ == Stop::kSlice) deferred_ = why;
}

void Emulator::Fault(const std::string &what)
{
  // Keeps the first message, since later faults are often consequences of it.
  if (fault_.empty()) fault_ = what;
  Halt(Stop::kFault);
}

// Returns the number of instructions in a block, cached by start address. The size is part of the
// match because the engine may translate a block from the same address with another length.
std::uint64_t Emulator::InstructionsIn(kvr_addr addr, kvr_int32u size)
{
  auto it = block_sizes_.find(addr);
  if (it != block_sizes_.end() && it->second.first == size) return it->second.second;
  // Thumb: a halfword whose top five bits are 0b11101, 0b11110 or 0b11111 starts a 32-bit
  // instruction; every other one is a 16-bit instruction.
  std::vector<kvr_int8u> code(size);
  std::uint64_t n = 0U;
  if (uc_mem_read(uc_, addr, code.data(), size) == UC_ERR_OK) {
    for (kvr_int32u i = 0U; i + 1U < size; ++n) {
      const kvr_int32u hw = code[i] | (code[i + 1U] << 8);
      // For the halfwords 0xBF00, 0xF000, 0xF800 the first has top bits 0x17 and takes 2 bytes,
      // the second has 0x1E and takes 4, so six bytes count as 2 instructions.
      i += ((hw >> 11) >= 0x1DU) ? 4U : 2U;
    }
  }
  block_sizes_[addr] = {size, n};
  return n;
}

void Emulator::OnBlock(kvr_addr addr, kvr_int32u size)
{
  // Time advances by whole translated blocks, counted in instructions. A block whose hook
  // stops the run is not counted: it runs in the next slice (or is counted after the stop
  // when the engine ran it anyway, see Run).
  PutBackFlash();
  const std::uint64_t n = InstructionsIn(addr, size);
  // Remembers where the run stopped and what the block would have cost, so that Run can add the
  // cost if the program counter shows the block was executed.
  auto stop_before = [this, addr, n](Stop why) {
    stop_pc_ = addr;
    stop_pc_valid_ = true;
    stop_block_ = n;
    Halt(why);
  };
  // This is where a stop requested during a device access takes effect: that access is complete
  // and the new block has not begun.
  if (deferred_ != Stop::kNone) {
    const Stop why = deferred_;
    deferred_ = Stop::kNone;
    return stop_before(why);
  }
  if (addr == assert_addr_ && assert_addr_ != 0U) return stop_before(Stop::kAssert);
  // The unsigned difference is huge for addresses below flash, so one comparison tests both ends.
  // Code in RAM lies above user_base but fails this test.
  const bool user = addr >= board_.user_base && addr - flash_.Base() < flash_.Size();
  if (user != in_user_) {
    in_user_ = user;
    if (user) {
      user_entry_ = addr;
      std::printf("user program started at 0x%08X\n", user_entry_ | 1U);
      std::fflush(stdout);
      char entry[32];
      std::snprintf(entry, sizeof entry, "start 0x%08X", user_entry_ | 1U);
      Record(entry);
      std::fprintf(stderr, "kavimor_emu: VTOR 0x%08X at the user program's entry\n", scs_.vtor);
      if (!opt_.run_user) return stop_before(Stop::kProgramStarted);
    }
  }
  // Checked before the block is counted, so a slice can run past its end by at most the block that
  // was under way.
  if (cycles_ >= slice_end_) return stop_before(Stop::kSlice);
  cycles_ += n;
}

// Asks the chip whether the device can be reached at present; an empty answer means yes, and other
// text becomes the fault. The system control space belongs to the core and skips the question.
bool Emulator::Accessible(Mmio &m, kvr_addr offset)
{
  if (m.device == &scs_) return true;
  const std::string why = chip_->CheckAccess(m.device);
  if (why.empty()) return true;
  char text[200];
  std::snprintf(text, sizeof text, "%s: %s at 0x%08X, pc 0x%08X", m.name.c_str(), why.c_str(), m.base + offset,
                Reg(UC_ARM_REG_PC));
  Fault(text);
  return false;
}

kvr_int32u Emulator::DeviceRead(Mmio &m, kvr_addr offset, unsigned size)
{
  if (m.device == nullptr) {
    const kvr_addr addr = m.base + offset;
    // Reports the first access to an address and stays quiet after that, or a polling loop would
    // flood stderr. The map's size also feeds Summary.
    if (unowned_[addr]++ == 0) std::fprintf(stderr, "kavimor_emu: read of 0x%08X, which no model owns (reads 0)\n", addr);
    return 0U;
  }
  if (!Accessible(m, offset)) return 0U;
  try {
    // Brings the device up to the present cycle first, so a status or counter register reflects
    // the time that has passed since it was last ticked.
    m.device->Tick(cycles_ - m.last_tick);
    m.last_tick = cycles_;
    const kvr_int32u word = m.device->Read(offset & ~3U);
    const unsigned shift = (offset & 3U) * 8U;
    // Models work in whole words, so narrower reads are cut out: a byte at offset 0x401 reads the
    // word at 0x400, shifts by 8 and masks with 0xFF. Four bytes are a separate case because
    // shifting a 32-bit value by 32 is undefined.
    const kvr_int32u mask = size >= 4U ? 0xFFFFFFFFU : ((1U << (8U * size)) - 1U);
    return (word >> shift) & mask;
  } catch (const host::PowerCut &) {
    // Caught here because a C++ exception must not unwind through the engine's C frames; it
    // becomes a stop reason instead.
    Defer(Stop::kPowerCut);
    return 0U;
  }
}

void Emulator::DeviceWrite(Mmio &m, kvr_addr offset, unsigned size, kvr_int32u value)
{
  if (m.device == nullptr) {
    const kvr_addr addr = m.base + offset;
    if (unowned_[addr]++ == 0) {
      std::fprintf(stderr, "kavimor_emu: write of 0x%X to 0x%08X, which no model owns (ignored)\n", value, addr);
    }
    return;
  }
  if (!Accessible(m, offset)) return;
  try {
    m.device->Tick(cycles_ - m.last_tick);
    m.last_tick = cycles_;
    const kvr_int32u mask = size >= 4U ? 0xFFFFFFFFU : ((1U << (8U * size)) - 1U);
    m.device->Write(offset & ~3U, (value & mask) << ((offset & 3U) * 8U));
  } catch (const host::PowerCut &) {
    Defer(Stop::kPowerCut);
    return;
  }
  // The system control space is written through this path too, so a reset request is noticed right
  // after the write that made it and carried out at the next block.
  if (scs_.reset_requested) Defer(Stop::kReset);
}

void Emulator::OnFlashStore(kvr_addr addr, int size, kvr_int32u value)
{
  // The hook runs before the engine stores the raw value into the array: the controller's
  // result is kept and written back over it at the next block.
  try {
    chip_->FlashStore(addr, value, static_cast<unsigned>(size));
  } catch (const host::PowerCut &) {
    Defer(Stop::kPowerCut);
  }
  // Copied after FlashStore, so these are the bytes as the controller left them, even when a power
  // cut interrupted the operation.
  const kvr_int8u *at = &flash_.Bytes()[addr - flash_.Base()];
  flash_fixups_.emplace_back(addr, std::vector<kvr_int8u>(at, at + size));
  Defer(Stop::kSlice);
}

// Restores the controller's results over the raw values the engine stored. It runs at the start of
// each block and after each engine run, the latter for a store in the last block executed.
void Emulator::PutBackFlash()
{
  for (const auto &[at, bytes] : flash_fixups_) std::memcpy(&flash_.Bytes()[at - flash_.Base()], bytes.data(), bytes.size());
  flash_fixups_.clear();
}

void Emulator::OnUnmapped(int type, kvr_addr addr, int size)
{
  // A handler returns by branching to a magic value. The fetch address has lost bit 0, so
  // 0xFFFFFFF8 is turned back into 0xFFFFFFF9. This is normal control flow, not a fault.
  if (type == UC_MEM_FETCH_UNMAPPED && addr >= kExcReturnFirst) {
    exc_return_ = addr | 1U;
    Halt(Stop::kExcReturn);
    return;
  }
  char text[160];
  std::snprintf(text, sizeof text, "%s 0x%08X (%d bytes) at pc 0x%08X", AccessName(type), addr, size, Reg(UC_ARM_REG_PC));
  Fault(text);
}

void Emulator::OnInvalidInstruction()
{
  char text[96];
  std::snprintf(text, sizeof text, "undefined instruction at 0x%08X", Reg(UC_ARM_REG_PC));
  Fault(text);
}

void Emulator::OnInterrupt(kvr_int32u intno)
{
  constexpr kvr_int32u kExcpSwi = 2U, kExcpExceptionExit = 8U;
  if (intno == kExcpExceptionExit) {
    // The CPU core recognised an EXC_RETURN value loaded into the PC; its low bit is gone.
    exc_return_ = Reg(UC_ARM_REG_PC) | 1U;
    Halt(Stop::kExcReturn);
    return;
  }
  if (intno == kExcpSwi) {
    scs_.SetPending(kExcSvc);
    Halt(Stop::kSlice);
    return;
  }
  char text[96];
  std::snprintf(text, sizeof text, "processor exception %u (undefined instruction, breakpoint or fault) at 0x%08X", intno,
                Reg(UC_ARM_REG_PC));
  Fault(text);
}

// Performs exception entry: stacks eight registers, sets the return code in LR and jumps through
// the vector table. It runs between engine runs, when the registers are settled.
void Emulator::TakeException(int exc)
{
  // CONTROL bit 1 selects the process stack. The exception is not activated in that case, and the
  // recorded fault ends the run.
  if ((Reg(UC_ARM_REG_CONTROL) & 2U) != 0U) {
    Fault("exception taken while on the process stack (not modelled)");
    return;
  }
  const kvr_int32u sp = Reg(UC_ARM_REG_SP);
  const kvr_int32u align = (sp & 4U) != 0U ? kFrameAlignBit : 0U;
  // Reserves 32 bytes and rounds down to a multiple of 8. SP 0x20001004 gives frame 0x20000FE0
  // with the align bit set; SP 0x20001000 gives the same frame with the bit clear, so the bit is
  // what tells the two apart on return.
  const kvr_int32u frame = (sp - 32U) & ~4U;
  const int regs[8] = {UC_ARM_REG_R0, UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3,
                       UC_ARM_REG_R12, UC_ARM_REG_LR, UC_ARM_REG_PC, UC_ARM_REG_XPSR};
  for (int i = 0; i < 8; ++i) {
    kvr_int32u v = Reg(regs[i]);
    // Bit 24 is the Thumb state bit, which a valid stacked xPSR has set on Cortex-M.
    if (regs[i] == UC_ARM_REG_XPSR) v = (v & ~kFrameAlignBit) | align | (1U << 24);
    WriteWord(frame + 4U * i, v);
  }
  SetReg(UC_ARM_REG_SP, frame);
  // 0xFFFFFFF9 returns to thread mode and 0xFFFFFFF1 to an interrupted handler. The choice depends
  // on active_ as it was before this exception, so it must come before the push below.
  SetReg(UC_ARM_REG_LR, active_.empty() ? 0xFFFFFFF9U : 0xFFFFFFF1U);
  // A table at 0 is read through what address 0 shows now (the flash, or RAM remapped there).
  const kvr_addr table = scs_.vtor < flash_.Size() ? chip_->AddressZero(flash_.Base()) + scs_.vtor : scs_.vtor;
  // Each vector is one word indexed by exception number, so SysTick (15) is read at offset 0x3C.
  SetReg(UC_ARM_REG_PC, ReadWord(table + 4U * static_cast<kvr_int32u>(exc)) & ~1U);
  scs_.Activate(exc);
  active_.push_back(exc);
}

// Undoes TakeException for the most recent handler. It returns false for a return it cannot model;
// a stack that cannot be read leaves fault_ set for Run to find instead.
bool Emulator::ReturnFromException(kvr_addr exc_return)
{
  // Bit 2 of the return code asks for the process stack, as in 0xFFFFFFFD.
  if (active_.empty() || (exc_return & 4U) != 0U) {
    char text[96];
    std::snprintf(text, sizeof text, "exception return 0x%08X %s", exc_return,
                  active_.empty() ? "outside a handler" : "to the process stack (not modelled)");
    Fault(text);
    return false;
  }
  scs_.Deactivate(active_.back());
  active_.pop_back();
  const kvr_int32u frame = Reg(UC_ARM_REG_SP);
  kvr_int32u v[8];
  for (int i = 0; i < 8; ++i) v[i] = ReadWord(frame + 4U * i);
  const int regs[6] = {UC_ARM_REG_R0, UC_ARM_REG_R1, UC_ARM_REG_R2, UC_ARM_REG_R3, UC_ARM_REG_R12, UC_ARM_REG_LR};
  for (int i = 0; i < 6; ++i) SetReg(regs[i], v[i]);
  SetReg(UC_ARM_REG_XPSR_NZCVQ, v[7]);
  // Drops the 32-byte frame and the alignment gap, if there was one: 0x20000FE0 + 32 + 4 gives
  // back 0x20001004.
  SetReg(UC_ARM_REG_SP, frame + 32U + ((v[7] & kFrameAlignBit) != 0U ? 4U : 0U));
  SetReg(UC_ARM_REG_PC, v[6] & ~1U);
  return true;
}

void Emulator::TickDevices()
{
  for (auto &m : mmio_) {
    if (m->device == nullptr) continue;
    try {
      m->device->Tick(cycles_ - m->last_tick);
    } catch (const host::PowerCut &) {
      // The engine is not running here, so the reason is set directly and needs no deferral.
      stop_ = Stop::kPowerCut;
    }
    m->last_tick = cycles_;
  }
}

// Sleeps off the lead of emulated time beyond one millisecond: 3 ms ahead sleeps for 2 ms. When
// the emulation is behind, it does not wait.
void Emulator::Pace()
{
  if (opt_.unpaced) return;
  const double ahead_ns = EmulatedSeconds() * 1e9 - static_cast<double>(HostNs() - host_start_ns_);
  // Emulated time may lead the host's clock by a millisecond at most.
  if (ahead_ns > 1e6) std::this_thread::sleep_for(std::chrono::nanoseconds(static_cast<std::int64_t>(ahead_ns - 1e6)));
}

// The main loop, which goes round once per slice until an outcome is reached. Exceptions are taken
// between slices, so the end of a slice is also the moment a pending interrupt gets its chance.
Outcome Emulator::Run()
{
  ResetCpu();
  host_start_ns_ = HostNs();
  const double limit_s = opt_.has_run_for ? static_cast<double>(opt_.run_for_ms) / 1000.0 : -1.0;
  for (;;) {
    scs_.Update();
    if ((Reg(UC_ARM_REG_PRIMASK) & 1U) == 0U) {
      // Thread mode counts as 256, below every configurable priority; inside a handler, the newest
      // active exception sets the bar.
      const int exc = scs_.PendingException(active_.empty() ? kThreadPriority : scs_.Priority(active_.back()));
      if (exc != 0) TakeException(exc);
    }
    // Ends at the next SysTick interrupt or after 20000 cycles, whichever is nearer: at cycle
    // 50000 a tick due at 52000 ends the slice there, one due at 90000 leaves it at 70000. The
    // lower bound of one cycle guarantees progress when a tick is already due.
    slice_end_ = std::min(cycles_ + kSliceCycles, std::max(scs_.NextTickEvent(), cycles_ + 1U));
    stop_ = Stop::kNone;
    stop_pc_valid_ = false;
    // stop_ has just been cleared, but a fault raised while stacking or resetting is still in
    // fault_, and then the engine must not start. Otherwise it runs without timeout or instruction
    // limit until a hook stops it.
    const uc_err err = (stop_ == Stop::kNone && fault_.empty())
                           ? uc_emu_start(uc_, Reg(UC_ARM_REG_PC) | 1U, 0xFFFFFFFFULL, 0, 0)
                           : UC_ERR_OK;
    PutBackFlash();
    if (stop_pc_valid_ && Reg(UC_ARM_REG_PC) != stop_pc_) cycles_ += stop_block_;  // it ran after all
    for (const auto &[addr, len] : changed_) {
      uc_ctl_remove_cache(uc_, addr, std::uint64_t{addr} + len);
      // Instruction counts go together with the translations, because the new contents may divide
      // into instructions differently.
      block_sizes_.erase(block_sizes_.lower_bound(addr), block_sizes_.lower_bound(addr + len));
    }
    changed_.clear();
    TickDevices();
    chip_->Poll();
    // Misuse noted by the chip counts only when there is no earlier fault. Any fault then
    // overrides the stop reason from the slice.
    if (fault_.empty()) fault_ = chip_->Misuse();
    if (!fault_.empty()) stop_ = Stop::kFault;
    // An engine error matters only if no hook explained the stop; exception returns, for example,
    // arrive with an error as well.
    if (stop_ == Stop::kNone && err != UC_ERR_OK) {
      char text[128];
      std::snprintf(text, sizeof text, "%s at pc 0x%08X", uc_strerror(err), Reg(UC_ARM_REG_PC));
      fault_ = text;
      stop_ = Stop::kFault;
    }
    switch (stop_) {
      case Stop::kProgramStarted:
        chip_->ProgramStarted();
        return Outcome::kProgramStarted;
      case Stop::kPowerCut:
        std::printf("power cut\n");
        std::fflush(stdout);
        return Outcome::kPowerCut;
      case Stop::kAssert: {
        char file[256] = {};
        // The stop came at the function's entry, so R0 and R1 still hold its first two arguments,
        // printed as file and line. One byte less than the buffer is read, which keeps a
        // terminating zero.
        uc_mem_read(uc_, Reg(UC_ARM_REG_R0), file, sizeof file - 1U);
        std::printf("assertion failed at %s:%u\n", file, Reg(UC_ARM_REG_R1));
        std::fflush(stdout);
        return Outcome::kFault;
      }
      case Stop::kFault:
        std::printf("fault: %s\n", fault_.c_str());
        std::fflush(stdout);
        return Outcome::kFault;
      case Stop::kExcReturn:
        if (!ReturnFromException(exc_return_)) {
          std::printf("fault: %s\n", fault_.c_str());
          std::fflush(stdout);
          return Outcome::kFault;
        }
        break;
      case Stop::kReset:
        // A system reset: registers of the core and the chip back to reset values, the
        // flash and RAM keep their contents.
        std::fprintf(stderr, "kavimor_emu: system reset\n");
        Record("reset");
        chip_->SystemReset();
        {
          const std::vector<host::DeviceMapping> devices = chip_->Devices();
          for (auto &m : mmio_) {
            // The chip may have rebuilt its models, so old pointers are replaced by index before
            // anything ticks or accesses them.
            if (m->index != SIZE_MAX) m->device = devices[m->index].device;
          }
          for (auto &page : page_devices_) static_cast<PageDevice *>(page.get())->Refresh(devices);
        }
        scs_.Reset();
        uc_ctl_flush_tlb(uc_);  // drops every translated block
        block_sizes_.clear();
        // Needed after SystemReset because the chip may now report another clock. Cycles and
        // emulated time continue from where they were.
        ClockChanged();
        ResetCpu();
        break;
      default: break;
    }
    // Tested once per slice, so the run can exceed the limit by up to about a slice.
    if (limit_s >= 0.0 && EmulatedSeconds() >= limit_s) {
      std::printf("time limit\n");
      std::fflush(stdout);
      return Outcome::kTimeLimit;
    }
    Pace();
  }
}

std::string Emulator::Summary() const
{
  char text[160];
  std::snprintf(text, sizeof text, "%llu instructions executed, %.3f ms of emulated time",
                static_cast<unsigned long long>(cycles_), EmulatedSeconds() * 1000.0);
  std::string s = text;
  if (!unowned_.empty()) s += "; " + std::to_string(unowned_.size()) + " addresses accessed that no model owns";
  // The chip is null when SetUp failed before making it, and the summary can still be asked for
  // then.
  const std::string chip = chip_ ? chip_->Summary() : "";
  if (!chip.empty()) s += "; " + chip;
  return s;
}

}  // namespace emu
