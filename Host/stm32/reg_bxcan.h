// A register-level model of the STM32 bxCAN controllers, for running the chip's HAL CAN
// code on the host: mode requests (initialisation, sleep), the three transmit mailboxes with
// the next-free code, receive FIFO 0, and the filter registers, which live in CAN1 only.
// Another node acknowledges every frame; leaving initialisation needs an idle bus.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "kvr_types.h"

namespace host::stm32 {

// One frame as the mailbox registers hold it: identifier word (without TXRQ), DLC word,
// low and high data words.
using CanWords = std::array<kvr_int32u, 4>;

struct BxCanRegs {
  kvr_int32u mcr = 0x00010002U;  // reset: sleep requested
  kvr_int32u msr = 0x00000C02U;  // reset: asleep
  kvr_int32u btr = 0x01230000U;
  bool bus_idle = true;          // 11 recessive bits seen: initialisation can be left
  std::array<bool, 3> pending{};
  std::array<CanWords, 3> mailbox{};
  std::vector<CanWords> sent;
  std::deque<CanWords> fifo0;    // oldest first
  // Filter registers (meaningful in CAN1's model only).
  kvr_int32u fmr = 0x2A1C0E01U, fm1r = 0U, fs1r = 0U, ffa1r = 0U, fa1r = 0U;
  std::array<std::array<kvr_int32u, 2>, 28> bank{};
};

BxCanRegs &InstallBxCanRegs(kvr_addr base);
void ResetBxCanRegs();

}  // namespace host::stm32
