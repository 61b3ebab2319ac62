// Arbitrary UDP datagrams cut into 16-byte CAN records, through the record decoder and the
// bxCAN register model's filter into the chip's HAL CAN code and the STM32 CAN transport: a decoded record encodes back to itself, and
// every delivered request is a data frame with the request identifier, 1 to 8 bytes long,
// whose bytes are the frame's, with nothing written past the 8-byte request buffer.
#include <cstdint>
#include <cstring>

#include "boot.h"
#include "can_udp.h"
#include "host_rcc_clocks.h"
#include "reg_family.h"
#include "test_clock.h"

namespace {
kvr_int8u request[8];
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  static bool ready = false;
  if (!ready) {
    test_clock::Start();
    host::stm32::InstallFamilyBxCan(CAN1_BASE);
    host::stm32::Clocks().PCLK1_Frequency = 42000000U;
    CanInit();
    ready = true;
  }
  host::stm32::BxCanRegs &can = host::stm32::BxCan(CAN1_BASE);
  can.Fifo0().clear();
  for (std::size_t off = 0; off < size; off += host::kCanUdpRecordSize) {
    const std::size_t n = (size - off < host::kCanUdpRecordSize) ? size - off : host::kCanUdpRecordSize;
    host::CanUdpFrame f;
    if (!host::DecodeCanRecord(data + off, n, &f)) continue;
    const auto again = host::EncodeCanRecord(f);
    host::CanUdpFrame g;
    if (!host::DecodeCanRecord(again.data(), again.size(), &g) || g.id != f.id || g.ext != f.ext ||
        g.rtr != f.rtr || g.dlc != f.dlc || g.data != f.data) {
      __builtin_trap();
    }
    // A DLC above 8 cannot come through the channel; let the low bits of a pad byte give one.
    if ((data[off + 5] & 0x80U) != 0U) f.dlc = static_cast<kvr_int8u>(data[off + 5] & 0x0FU);
    can.BusFrame(f);
    kvr_int8u len = 0xEEU;
    if (CanReceivePacket(request, &len) == KVR_TRUE) {
      if (f.ext || f.rtr || f.id != 0x667U || len == 0U || len > 8U) __builtin_trap();
      if (len != (f.dlc > 8U ? 8U : f.dlc)) __builtin_trap();
      if (std::memcmp(request, f.data.data(), len) != 0) __builtin_trap();
    }
  }
  return 0;
}
