// The board and core pieces an STM32 port calls around the start of the user program, as
// recording fakes: the start hook, ComFree, ComDeferredInit, the watchdog hooks and the board's
// HAL_MspDeInit (which the chip's HAL_DeInit calls). Their calls go to the simulated chip's
// call log.
#pragma once

#include "boot.h"

namespace fakes {
extern kvr_bool start_hook_answer;  // what CpuUserProgramStartHook answers (KVR_TRUE by default)
extern long cop_services;           // CopServiceHook calls since Reset
void Reset();
}  // namespace fakes
