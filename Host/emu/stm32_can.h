// The bxCAN controllers of an STM32 board in the emulator, the register models of Host/stm32:
// CAN1, and on the chips with two controllers CAN2, which uses CAN1's filter banks from
// CAN2SB on. The bootloader's controller is on the run's UDP CAN channel (can_udp.h, as
// the host runner's --can), which a system reset keeps, as the USART keeps its line.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "can_udp.h"
#include "device.h"
#include "reg_bxcan.h"

namespace emu {

class Stm32Can {
 public:
  // `filter_banks`: 14 (one controller) or 28 (CAN1 and CAN2); `controller`: the base of
  // the one the bootloader uses.
  Stm32Can(kvr_int32u filter_banks, kvr_addr controller);
  // Joins the bootloader's controller to the UDP channel on `port` (the option's text);
  // false with a message on a bad port or one that is taken.
  bool Open(const std::string &port, std::string *error);
  // Every frame the controller takes from or sends on the bus goes to `trace` with the
  // cycle `cycles` gives: "canrx|cantx CYCLE ID DATA".
  void Trace(std::FILE *trace, std::function<std::uint64_t()> cycles);
  void AddDevices(std::vector<host::DeviceMapping> *d);
  // Registers of both controllers, or of the one at `base` (a bus reset), back to reset
  // values; the channel stays.
  void Reset();
  void Reset(kvr_addr base);

 private:
  void Record(const char *kind, const host::CanUdpFrame &f);

  std::array<host::stm32::BxCanRegs, 2> regs_;  // CAN1, CAN2
  kvr_int32u filter_banks_;
  std::size_t used_;  // the bootloader's controller in regs_
  std::unique_ptr<host::CanUdpLink> link_;
  std::FILE *trace_ = nullptr;
  std::function<std::uint64_t()> cycles_;
};

}  // namespace emu
