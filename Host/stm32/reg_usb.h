// A register-level model of the full-speed USB device controller with packet memory
// (STM32F1, STM32F3): the endpoint registers with their toggle and write-0-to-clear bits,
// CNTR, ISTR, FNR, DADDR, BTABLE, and the 512-byte packet memory in its half-word slots.
// Its bus side answers a host's transactions as the controller does: by the endpoint
// address fields, the STAT bits and the buffer table.
#pragma once

#include <cstdint>

#include "device.h"
#include "kvr_lib_types.h"
#include "usb_bus.h"

namespace host::stm32 {

struct UsbFsRegs : host::UsbBus, host::Device {
  // The packet memory, a device of its own at its own base address.
  struct PacketMemory : host::Device {
    explicit PacketMemory(UsbFsRegs &owner) : regs(owner) {}
    kvr_int32u Read(kvr_addr offset) override { return regs.ReadPma(offset); }
    void Write(kvr_addr offset, kvr_int32u value) override { regs.WritePma(offset, value); }
    UsbFsRegs &regs;
  };

  std::uint16_t epr[8] = {};
  std::uint16_t cntr = 0x0003U;  // FRES and PDWN after reset
  std::uint16_t istr = 0U;
  std::uint16_t fnr = 0U;
  std::uint16_t daddr = 0U;
  std::uint16_t btable = 0U;
  std::uint8_t pma[512] = {};
  bool pullup = false;  // the board's D+ pull-up, switched by its connect hook
  int overruns = 0;     // packets larger than the buffer the table announced

  bool Attached() override;
  void BusReset() override;
  void StartOfFrame() override;
  host::UsbHandshake Setup(std::uint8_t addr, const host::UsbSetup &packet) override;
  host::UsbHandshake Out(std::uint8_t addr, std::uint8_t ep, const std::vector<std::uint8_t> &data) override;
  host::UsbHandshake In(std::uint8_t addr, std::uint8_t ep, std::vector<std::uint8_t> *data) override;

  // Register accesses (offsets from USB_REG_BASE, and from USB_PMAADDR for the packet
  // memory), each under the USB model lock.
  kvr_int32u Read(kvr_addr offset) override;
  void Write(kvr_addr offset, kvr_int32u value) override;
  kvr_int32u ReadPma(kvr_addr offset);
  void WritePma(kvr_addr offset, kvr_int32u value);
  PacketMemory packet_memory{*this};

  // Back to the reset state in place (a system reset); the board's pull-up stays.
  void Reset();
};

// Maps a fresh model over the registers and the packet memory (host::MapDevices); valid until ResetUsbFsRegs.
UsbFsRegs &InstallUsbFsRegs();
void ResetUsbFsRegs();

}  // namespace host::stm32
