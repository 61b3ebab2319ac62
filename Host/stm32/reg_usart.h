// A register-level model of the STM32 USARTs, for running the chip's LL USART code on the
// host and as the emulator's device: the older layout (F1, F2, F4: SR, DR, BRR, CR1-3) or
// the newer one (F0, G0, F3, L4, F7: CR1-3, BRR, ISR, RDR, TDR, PRESC), both from
// stm32_usart_regs.h. Received characters wait in a queue; what the transmitter sends is
// captured and handed to an outside line. The transmitter can be made to stick: the
// character written last then stays in the data register and TXE stays clear. A shift
// register delay can hold TC clear for some status reads after a character went out.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "device.h"
#include "kvr_lib_types.h"
#include "stm32_usart_regs.h"

namespace host::stm32 {

struct UsartRegs : host::Device {
  kvr_int32u Read(kvr_addr offset) override;
  void Write(kvr_addr offset, kvr_int32u value) override;

  const ::stm32::tUsartLayout *layout = &::stm32::USART_LAYOUT_ISR;
  kvr_int32u cr1 = 0U, cr2 = 0U, cr3 = 0U, brr = 0U, presc = 0U;
  int brr_writes = 0;           // how often the baud rate divider was set
  std::deque<kvr_int8u> rx;     // characters that reached the receiver, oldest first
  std::vector<kvr_int8u> tx;    // characters the transmitter put on the line
  bool stuck = false;           // the data register never empties while set
  bool tdr_full = false;        // a character waits in the transmit data register
  kvr_int8u tdr = 0U;
  int overwritten = 0;          // characters destroyed by a write while tdr_full
  int lost_writes = 0;          // data written with the USART or its transmitter off
  int tc_delay_polls = 0;       // status reads after a character went out until TC sets; -1: never
  int tc_pending = 0;           // status reads left until TC sets (-1: never)
  // The outside line of a board runner: `line_in` gives the next character (-1: none) when
  // the receiver looks and its queue is empty, `line_out` takes every character sent.
  std::function<int()> line_in;
  std::function<void(kvr_int8u)> line_out;

  bool Enabled() const { return (cr1 & layout->CR1_UE) != 0U; }
  // The last character has left the pin: nothing waits in the data or the shift register.
  bool TransmitComplete() const { return !tdr_full && tc_pending == 0; }
  void Receive(const std::vector<kvr_int8u> &bytes) { rx.insert(rx.end(), bytes.begin(), bytes.end()); }
  // The transmitter works again: a waiting character goes out.
  void Unstick();
  void Put(kvr_int8u c);  // a character leaves the transmitter
};

// Maps a fresh model in its reset state at `base` (host::MapDevice), replacing one there,
// and returns it; valid until ResetUsartRegs.
UsartRegs &InstallUsartRegs(kvr_addr base, const ::stm32::tUsartLayout &layout);
// The model installed at `base` (aborts when there is none).
UsartRegs &Usart(kvr_addr base);
// Unmaps and forgets every USART model.
void ResetUsartRegs();

}  // namespace host::stm32
