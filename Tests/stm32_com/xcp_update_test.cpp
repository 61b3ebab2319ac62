// A whole STM32 bootloader (core, port and transports) on the simulated chip: a host
// connects over the board's serial link and over CAN, programs a user program with XCP
// and has it started. The transports meet the real dispatch and XCP slave here.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "boot.h"
#include "host_rcc_clocks.h"
#include "host_sim.h"
#include "nor_flash.h"
#include "reg_family.h"
#include "stm32_sim.h"

namespace {

using Bytes = std::vector<kvr_int8u>;

constexpr kvr_addr kBase = KVR_BOARD_USER_BASE;
// Bit 0 marks Thumb code, so the address meant is offset 0x200, just behind the image. Nothing has
// to lie there, because the simulated start only reports the entry.
constexpr kvr_addr kEntry = KVR_BOARD_USER_BASE + 0x201U;
kvr_int8u ram[0x10000];

Bytes Le32(kvr_int32u v)
{
  // Lowest byte first, as the vector table and the XCP requests here need it: 0x20004000 becomes
  // 00 40 00 20.
  return {static_cast<kvr_int8u>(v), static_cast<kvr_int8u>(v >> 8), static_cast<kvr_int8u>(v >> 16),
          static_cast<kvr_int8u>(v >> 24)};
}

// A user program: its vector table (stack top, entry) and a pattern behind it.
Bytes Image()
{
  Bytes img(0x200U);
  // The factor 7 is odd, so the pattern repeats only after 256 bytes and a chunk written at a
  // slightly wrong offset is noticed. The first 8 bytes are then replaced by the vectors.
  for (std::size_t i = 0; i < img.size(); i++) img[i] = static_cast<kvr_int8u>(i * 7U + 3U);
  const Bytes sp = Le32(0x20004000U), entry = Le32(kEntry);
  std::copy(sp.begin(), sp.end(), img.begin());
  std::copy(entry.begin(), entry.end(), img.begin() + 4);
  return img;
}

// One way of exchanging XCP packets with the bootloader.
struct Link {
  virtual ~Link() = default;
  virtual void Send(const Bytes &packet) = 0;
  virtual bool Response(Bytes *packet) = 0;  // the next complete response, if one came
  virtual std::size_t MaxCto() const = 0;
};

// On this link a packet is a length byte followed by that many data bytes, in both directions. The
// model's tx is never cleared here; taken counts the bytes already handed out.
struct SerialLink : Link {
  host::stm32::UsartRegs &u = host::stm32::Usart(KVR_TEST_USART_BASE);
  std::size_t taken = 0;
  void Send(const Bytes &p) override
  {
    u.Receive({static_cast<kvr_int8u>(p.size())});
    u.Receive(p);
  }
  bool Response(Bytes *p) override
  {
    if (u.tx.size() <= taken) return false;
    const std::size_t n = u.tx[taken];
    // An incomplete response leaves taken alone, so the next call looks at the same length byte
    // again. With 8 data bytes, 9 must be there beyond taken.
    if (u.tx.size() < taken + 1 + n) return false;
    p->assign(u.tx.begin() + taken + 1, u.tx.begin() + taken + 1 + n);
    taken += 1 + n;
    return true;
  }
  std::size_t MaxCto() const override { return BOOT_COM_RS232_RX_MAX_DATA; }
};

#if (BOOT_COM_CAN_ENABLE > 0)
// A CAN packet is one frame and dlc is its length, so there is no length byte and no partial
// response. A request must fit the frame's data array.
struct CanLink : Link {
  host::stm32::BxCanRegs &c = host::stm32::BxCan(KVR_TEST_CAN_BASE);
  std::size_t taken = 0;
  void Send(const Bytes &p) override
  {
    host::stm32::CanFrame f;
    f.id = BOOT_COM_CAN_RX_MSG_ID;
    f.dlc = static_cast<kvr_int8u>(p.size());
    std::copy(p.begin(), p.end(), f.data.begin());
    c.BusFrame(f);
  }
  bool Response(Bytes *p) override
  {
    if (c.sent.size() <= taken) return false;
    const host::stm32::CanFrame &f = c.sent[taken++];
    EXPECT_EQ(f.id, static_cast<kvr_int32u>(BOOT_COM_CAN_TX_MSG_ID));
    p->assign(f.data.begin(), f.data.begin() + f.dlc);
    return true;
  }
  std::size_t MaxCto() const override { return BOOT_COM_CAN_RX_MAX_DATA; }
};
#endif

class XcpUpdate : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // Memory, register models and clocks must stand before BootInit, which sets up the transports
    // on them.
    host::UnmapAll();
    host::ResetCore();
    host::SetCoreClockHz(KVR_BOARD_KHZ * 1000U);
    flash_ = std::make_unique<host::NorFlash>(host::stm32::ChipFlash(KVR_BOARD_FLASH_KB), "flash");
    host::stm32::Install(flash_.get(), KVR_BOARD_FLASH_KB);
    host::MapMemory(0x20000000U, sizeof ram, ram, "ram");
    host::stm32::ResetUsartRegs();
    host::stm32::InstallFamilyUsart(KVR_TEST_USART_BASE);
#if (BOOT_COM_CAN_ENABLE > 0)
    host::stm32::ResetBxCanRegs();
    host::stm32::InstallFamilyBxCan(KVR_TEST_CAN_BASE);
#endif
    host::stm32::Clocks() = {};
    host::stm32::Clocks().PCLK1_Frequency = KVR_TEST_PCLK1_HZ;
    BootInit();
  }
  void TearDown() override
  {
    // The memory map goes first, so that it does not refer to the flash once that is destroyed.
    host::UnmapAll();
    flash_.reset();
  }

  // Sends a request and runs the bootloader until its response is complete.
  Bytes Exchange(Link &link, const Bytes &request)
  {
    link.Send(request);
    Bytes response;
    // Each pass lets one simulated millisecond go by, which bounds the wait at 2 s of simulated
    // time.
    for (int pass = 0; pass < 2000; pass++) {
      host::AdvanceUs(1000);
      BootTask();
      if (link.Response(&response)) return response;
    }
    ADD_FAILURE() << "no response to command 0x" << std::hex << int(request[0]);
    return {};
  }

  // Runs the whole XCP sequence: connect, start programming, set the address, clear, program in
  // chunks, end, reset. It returns void because the ASSERT macros leave the method with a plain
  // return.
  void ProgramAndStart(Link &link)
  {
    const Bytes connect = Exchange(link, {0xFF, 0x00});
    // The size is asserted first because connect[3] is read below.
    ASSERT_EQ(connect.size(), 8U);
    EXPECT_EQ(connect[0], 0xFFU);
    EXPECT_EQ(connect[3], link.MaxCto());  // the transport's request size
    EXPECT_EQ(Exchange(link, {0xD2})[0], 0xFFU);  // PROGRAM_START
    // The address follows at offset 4, lowest byte first.
    Bytes mta{0xF6, 0, 0, 0};
    const Bytes addr = Le32(kBase);
    mta.insert(mta.end(), addr.begin(), addr.end());
    EXPECT_EQ(Exchange(link, mta)[0], 0xFFU);
    const Bytes img = Image();
    Bytes clear{0xD1, 0, 0, 0};
    const Bytes len = Le32(static_cast<kvr_int32u>(img.size()));
    clear.insert(clear.end(), len.begin(), len.end());
    EXPECT_EQ(Exchange(link, clear)[0], 0xFFU);
    // The address is set again before the first write. The loop sends none, as each program
    // request moves it on by the n bytes it carried.
    EXPECT_EQ(Exchange(link, mta)[0], 0xFFU);
    // Command and count take two bytes of each request. With a limit of 64, 62 data bytes remain,
    // and the 512-byte image goes out as 8 full chunks and one of 16; with a limit of 8 it is 85
    // chunks of 6 and one of 2.
    const std::size_t chunk = link.MaxCto() - 2U;
    for (std::size_t off = 0; off < img.size(); off += chunk) {
      const std::size_t n = std::min(chunk, img.size() - off);
      Bytes program{0xD0, static_cast<kvr_int8u>(n)};
      program.insert(program.end(), img.begin() + off, img.begin() + off + n);
      ASSERT_EQ(Exchange(link, program)[0], 0xFFU) << "at offset " << off;
    }
    EXPECT_EQ(Exchange(link, {0xD0, 0x00})[0], 0xFFU);  // end of programming
    // The stack top and entry in the first 8 bytes are left out of this comparison; the entry is
    // checked at the start of the program instead.
    for (std::size_t i = 8; i < img.size(); i++) {
      if (i >= KVR_BOARD_CS_OFFSET && i < KVR_BOARD_CS_OFFSET + 4U) continue;  // the signature
      ASSERT_EQ(flash_->At(kBase + i), img[i]) << "flash byte " << i;
    }
    link.Send({0xCF});  // PROGRAM_RESET
    // A successful start leaves BootTask by an exception, so coming to the end of the loop means
    // failure.
    try {
      for (int pass = 0; pass < 2000; pass++) {
        host::AdvanceUs(1000);
        BootTask();
      }
      FAIL() << "the user program was not started";
    } catch (const host::ProgramStarted &started) {
      EXPECT_EQ(started.entry, kEntry);
    }
  }

  std::unique_ptr<host::NorFlash> flash_;
};

TEST_F(XcpUpdate, ProgrammedAndStartedOverTheSerialLink)
{
  SerialLink link;
  ProgramAndStart(link);
}

#if (BOOT_COM_CAN_ENABLE > 0)
TEST_F(XcpUpdate, ProgrammedAndStartedOverCan)
{
  CanLink link;
  ProgramAndStart(link);
}
#endif

}  // namespace
