// A register-level model of the USB OTG full-speed core in device mode (STM32F4, STM32F7):
// global, device and endpoint registers with their write-1-to-clear and self-clearing bits,
// the shared receive FIFO with its status entries, and one transmit FIFO per IN endpoint
// sized by the FIFO size registers. Its bus side answers a host's transactions as the core
// does: by the endpoint control and transfer size registers.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "device.h"
#include "kvr_lib_types.h"
#include "usb_bus.h"

namespace host::stm32 {

struct OtgFsRegs : host::UsbBus, host::Device {
  struct RxEntry {
    std::uint32_t status;
    std::vector<std::uint32_t> words;
  };
  std::uint32_t regs[0x1000 / 4] = {};  // plain storage of the register block
  std::uint32_t endpoints = 4U;         // IN and OUT endpoints each, endpoint 0 included
  std::deque<RxEntry> rx;               // entries not yet popped through GRXSTSP
  std::deque<std::uint32_t> popped;     // data words of the entry popped last
  std::vector<std::deque<std::uint32_t>> tx = std::vector<std::deque<std::uint32_t>>(16);
  bool nak_in[16] = {}, nak_out[16] = {};  // NAKSTS, set by SNAK, cleared by CNAK
  std::uint32_t frame = 0U;
  // The address the core answers to: a new DAD takes effect once the IN packet that follows
  // it on endpoint 0 (the status stage of SET_ADDRESS) has gone out; 0 at once.
  std::uint8_t address = 0U;
  bool address_pending = false;
  int fifo_errors = 0;  // pushes into a full FIFO, pops from an empty one

  bool Attached() override;
  void BusReset() override;
  void StartOfFrame() override;
  host::UsbHandshake Setup(std::uint8_t addr, const host::UsbSetup &packet) override;
  host::UsbHandshake Out(std::uint8_t addr, std::uint8_t ep, const std::vector<std::uint8_t> &data) override;
  host::UsbHandshake In(std::uint8_t addr, std::uint8_t ep, std::vector<std::uint8_t> *data) override;

  // Register and FIFO accesses (offsets from USB_OTG_FS_BASE), each under the USB model lock.
  kvr_int32u Read(kvr_addr offset) override;
  void Write(kvr_addr offset, kvr_int32u value) override;
  std::uint32_t &R(std::uint32_t offset) { return regs[offset / 4U]; }
  // Back to the reset state in place (a system reset), with the same endpoints.
  void Reset();
};

// Maps a fresh model with `endpoints` endpoints (4 on F4, 6 on F7) at the core's base.
OtgFsRegs &InstallOtgFsRegs(std::uint32_t endpoints);
void ResetOtgFsRegs();

}  // namespace host::stm32
