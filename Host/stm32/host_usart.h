// Simulated STM32 USARTs behind the LL USART calls: a receive byte queue, a capture of what
// the transmitter sent, and a transmitter that can be made to stick. Every LL call of a
// USART that was not looked up before creates it in its reset state.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "kvr_types.h"
#include "stm32_ll_usart.h"

namespace host::stm32 {

struct UsartSim {
  LL_USART_InitTypeDef init{};
  int init_calls = 0;
  int async_mode_calls = 0;
  bool enabled = false;
  std::deque<kvr_int8u> rx;     // characters that reached the receiver, oldest first
  std::vector<kvr_int8u> tx;    // characters the transmitter put on the line
  bool stuck = false;           // the data register never empties while set
  bool tdr_full = false;        // a character waits in the transmit data register
  kvr_int8u tdr = 0U;
  int overwritten = 0;          // characters destroyed by a write while tdr_full
  int writes_while_disabled = 0;
  // The outside line of a board runner: `line_in` gives the next character (-1: none) when
  // the queue is empty, `line_out` takes every character put on the line.
  std::function<int()> line_in;
  std::function<void(kvr_int8u)> line_out;

  void Receive(const std::vector<kvr_int8u> &bytes) { rx.insert(rx.end(), bytes.begin(), bytes.end()); }
  // The transmitter works again: a waiting character goes out.
  void Unstick();
  void Put(kvr_int8u c);  // a character leaves the transmitter
};

UsartSim &Usart(kvr_addr base);
// Forgets every simulated USART.
void ResetUsarts();

}  // namespace host::stm32
