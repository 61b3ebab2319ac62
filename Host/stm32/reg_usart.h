// A register-level model of one STM32 USART, for running the chip's LL USART code on the
// host: the older layout (F1, F2, F4: SR, DR, BRR, CR1-3) or the newer one (F0, G0, L4,
// F7: CR1-3, BRR, ISR, RDR, TDR, PRESC). Received characters wait in a queue; characters
// written while the transmitter is enabled are captured.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "kvr_types.h"

namespace host::stm32 {

struct UsartRegs {
  bool older_layout = false;
  kvr_int32u cr1 = 0U, cr2 = 0U, cr3 = 0U, brr = 0U, presc = 0U;
  std::deque<kvr_int8u> rx;
  std::vector<kvr_int8u> tx;
  int lost_writes = 0;  // data written with the USART or its transmitter off

  bool Enabled() const;
};

// Maps a fresh model at `base` (host::MapDevice) and returns it; valid until ResetUsartRegs.
UsartRegs &InstallUsartRegs(kvr_addr base, bool older_layout);
void ResetUsartRegs();

}  // namespace host::stm32
