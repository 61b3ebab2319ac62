// A recording fake of the port operations and board hooks, for tests of core modules.
// It is compiled into each test executable with that test's kvr_conf, so it offers
// exactly the operations the configuration switches on.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "boot.h"

namespace fake {

using Bytes = std::vector<kvr_int8u>;

struct Transport {
  std::deque<Bytes> rx;       // requests waiting to be received, one per poll
  std::vector<Bytes> tx;      // responses handed over by the core
  int inits = 0;
  int frees = 0;
  std::function<void()> on_init;  // runs inside the init operation (a driver raising the window)
  std::function<void()> on_tx;    // runs inside the transmit operation, after the packet is recorded
};

struct NvmWriteCall {
  kvr_addr addr;
  Bytes data;
};

struct Port {
  std::vector<std::string> calls;   // every port operation and hook, in call order
  Transport rs232, can, usb;

  kvr_bool nvm_write_result = KVR_TRUE;
  kvr_bool nvm_erase_result = KVR_TRUE;
  kvr_bool nvm_done_result = KVR_TRUE;
  kvr_bool nvm_checksum_result = KVR_FALSE;
  kvr_addr user_prog_base = 0x00008000U;
  kvr_addr user_prog_end = 0xFFFFFFFFU;  // last byte of the flash
  std::vector<NvmWriteCall> nvm_writes;
  std::vector<std::pair<kvr_addr, kvr_int32u>> nvm_erases;

  bool start_program_succeeds = false;  // CpuStartUserProgram "starts" (throws ProgramStarted)

  int cop_service_count = 0;
  int cop_service_throw_after = -1;  // CopServiceHook throws CopLimit after this many calls
};

struct CopLimit {};

Port &port();
// A fresh port; time stands still until the test lets it pass (the timer operations are the
// real millisecond timer on the simulated SysTick, at the configuration's core clock).
void Reset();
// Only the calls whose name is in `names`, in order.
std::vector<std::string> CallsOf(std::initializer_list<const char *> names);

}  // namespace fake
