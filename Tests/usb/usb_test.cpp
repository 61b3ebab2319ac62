// The USB path of the STM32 boards from the bus down to the registers and up to the XCP
// packets: a host model enumerates the device on the controller's register model and
// exchanges framed packets on the bulk endpoints through the real stack, glue and transport.
#include <gtest/gtest.h>

#include "boot.h"
#include "host_sim.h"
#include "usb.h"
#include "usb_expected.h"
#include "usb_fifo.h"
#include "usb_fixture.h"
#include "usbd_def.h"

namespace {
using host::UsbHandshake;
using usb_test::Bytes;
using usb_test::UsbChip;

using usb_expected::kConfiguration;
using usb_expected::Text;

Bytes Frame(std::uint8_t len, std::uint8_t first = 0x10U)
{
  Bytes b{len};
  for (std::uint8_t i = 0; i < len; i++) b.push_back(static_cast<std::uint8_t>(first + i));
  return b;
}

Bytes DeviceDescriptor() { return usb_expected::DeviceDescriptor(KVR_TEST_BCD_USB, KVR_TEST_BCD_DEVICE); }

// Polls until the transport has delivered `n` requests (or the host's patience is spent).
void PollFor(UsbChip &chip, std::size_t n)
{
  for (int i = 0; i < 500 && chip.requests().size() < n; i++) chip.Poll();
}

TEST(UsbEnumeration, DescriptorsAndStringsAreAnsweredByteExact)
{
  UsbChip chip;
  ASSERT_TRUE(chip.Attached());
  const host::UsbEnumeration e = chip.host().Enumerate(5U);
  ASSERT_TRUE(e.ok) << e.error;
  const char *serial = KVR_TEST_UID != 0U ? usb_expected::kSerialOfUniqueId : usb_expected::kFixedSerial;
  const host::UsbEnumeration want = usb_expected::Enumeration(KVR_TEST_BCD_USB, KVR_TEST_BCD_DEVICE, serial);
  EXPECT_EQ(e.device, want.device);
  EXPECT_EQ(e.configuration, want.configuration);
  EXPECT_EQ(e.strings, want.strings);
  auto get = [&](std::uint16_t value, std::uint16_t len) { return chip.host().Control({0x80, 0x06, value, 0x0409, len}); };
  EXPECT_EQ(get(0x0304, 255).data, Text("Default"));
  EXPECT_EQ(get(0x0305, 255).data, Text("WinUSB Bulk Interface"));
  const Bytes qualifier = {0x0A, 0x06, LOBYTE(KVR_TEST_BCD_USB), HIBYTE(KVR_TEST_BCD_USB), 0, 0, 0, 0x40, 0x01, 0x00};
  EXPECT_EQ(get(0x0600, 10).data, qualifier);
  // A shorter wLength cuts the reply; the configuration is the one set.
  EXPECT_EQ(get(0x0200, 9).data, Bytes(kConfiguration.begin(), kConfiguration.begin() + 9));
  EXPECT_EQ(chip.host().Control({0x80, 0x08, 0, 0, 1}).data, Bytes{1});
  EXPECT_EQ(chip.host().Control({0x80, 0x00, 0, 0, 2}).data, (Bytes{0x01, 0x00}));  // self-powered
}

TEST(UsbEnumeration, SerialNumberOfAZeroSumStaysAsItWas)
{
  if (KVR_TEST_UID == 0U) GTEST_SKIP() << "this board's serial number is fixed text";
  {
    UsbChip chip;
    chip.Enumerate();
  }
  UsbChip chip(0x80000000U, 0x12345678U, 0x80000000U);
  chip.Enumerate();
  EXPECT_EQ(chip.host().Control({0x80, 0x06, 0x0303, 0x0409, 255}).data, Text(usb_expected::kSerialOfUniqueId));
}

TEST(UsbControl, UnknownAndRefusedRequestsStallAndTheNextRequestWorks)
{
  UsbChip chip;
  chip.Enumerate();
  struct Case {
    host::UsbRequest req;
    const char *what;
  } cases[] = {
    {{0x80, 0x33, 0, 0, 8}, "unknown standard request"},
    {{0x00, 0x33, 0, 0, 0}, "unknown request without data"},
    {{0x80, 0x06, 0x0307, 0, 255}, "string index beyond the table"},
    {{0x80, 0x06, 0x0900, 0, 255}, "unknown descriptor type"},
    {{0xC0, 0x01, 0, 0, 4}, "vendor request to the device"},
    {{0x00, 0x09, 2, 0, 0}, "configuration 2"},
    {{0x01, 0x0B, 1, 0, 0}, "alternate setting 1"},
    {{0x82, 0x00, 0, 0x05, 2}, "status of an endpoint that does not exist"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(chip.host().Control(c.req).status, UsbHandshake::kStall) << c.what;
    EXPECT_EQ(chip.host().Control({0x80, 0x06, 0x0100, 0, 18}).data, DeviceDescriptor()) << "after " << c.what;
  }
  EXPECT_EQ(chip.host().Control({0x81, 0x0A, 0, 0, 1}).data, Bytes{0}) << "alternate setting stays 0";
}

TEST(UsbControl, InterfaceDescriptorRequestsOfTheClass)
{
  UsbChip chip;
  chip.Enumerate();
  auto get = [&](std::uint16_t value, std::uint16_t len) { return chip.host().Control({0x81, 0x06, value, 0, len}).data; };
  EXPECT_EQ(get(0x2100, 9), Bytes(kConfiguration.begin() + 18, kConfiguration.begin() + 27));
  EXPECT_EQ(get(0x2100, 255), Bytes(kConfiguration.begin() + 18, kConfiguration.end()));
  EXPECT_EQ(get(0x2200, 255), Bytes(kConfiguration.begin() + 9, kConfiguration.end()));
  EXPECT_EQ(get(0x2200, 9), Bytes(kConfiguration.begin() + 9, kConfiguration.begin() + 18));
  EXPECT_EQ(chip.host().Control({0x01, 0x0B, 0, 0, 0}).status, UsbHandshake::kAck);
}

TEST(UsbBulk, RequestsOfEveryLengthArriveWhole)
{
  UsbChip chip;
  chip.Enumerate();
  // 63 packet bytes fill one 64-byte OUT packet.
  const Bytes full = Frame(63);
  ASSERT_EQ(chip.host().BulkOut(1U, full), UsbHandshake::kAck);
  PollFor(chip, 1);
  ASSERT_EQ(chip.requests().size(), 1U);
  EXPECT_EQ(chip.requests()[0], Bytes(full.begin() + 1, full.end()));
  // 30 bytes split over packets of 10 and 20; length bytes 0 and 64 are dropped first.
  const Bytes split = Frame(29, 0x40U);
  ASSERT_EQ(chip.host().BulkOut(1U, {0x00, 0x40}), UsbHandshake::kAck);
  ASSERT_EQ(chip.host().BulkOut(1U, Bytes(split.begin(), split.begin() + 10)), UsbHandshake::kAck);
  ASSERT_EQ(chip.host().BulkOut(1U, Bytes(split.begin() + 10, split.end())), UsbHandshake::kAck);
  // A zero-length packet carries nothing and leaves the endpoint ready.
  ASSERT_EQ(chip.host().BulkOut(1U, {}), UsbHandshake::kAck);
  ASSERT_EQ(chip.host().BulkOut(1U, Frame(1, 0x77U)), UsbHandshake::kAck);
  PollFor(chip, 3);
  ASSERT_EQ(chip.requests().size(), 3U);
  EXPECT_EQ(chip.requests()[1], Bytes(split.begin() + 1, split.end()));
  EXPECT_EQ(chip.requests()[2], Bytes{0x77});
  // A packet larger than the endpoint gets no handshake and is not taken.
  EXPECT_EQ(chip.host().BulkOut(1U, Bytes(65, 1)), UsbHandshake::kTimeout);
}

TEST(UsbBulk, ResponsesLeaveAsOneInPacketWithTheirLengthByte)
{
  UsbChip chip;
  chip.Enumerate();
  for (std::uint8_t len : {63, 1, 62}) {
    const Bytes frame = Frame(len, 0x20U);
    Bytes packet(frame.begin() + 1, frame.end());
    UsbTransmitPacket(packet.data(), len);
    Bytes in;
    ASSERT_EQ(chip.host().BulkIn(1U, &in), UsbHandshake::kAck) << int(len);
    EXPECT_EQ(in, frame);
    // No zero-length packet follows a full 64-byte one: nothing more is sent.
    for (int i = 0; i < 5; i++) chip.host().Frame();
    EXPECT_EQ(chip.bus().In(5U, 1U, &in), UsbHandshake::kNak) << int(len);
  }
}

TEST(UsbBulk, AResponseQueuedBeforeConfigurationLeavesAfterIt)
{
  UsbChip chip;
  Bytes packet{0xFF, 0x00};
  UsbTransmitPacket(packet.data(), 2U);
  for (int i = 0; i < 20; i++) chip.Poll();
  chip.Enumerate();
  Bytes in;
  ASSERT_EQ(chip.host().BulkIn(1U, &in), UsbHandshake::kAck);
  EXPECT_EQ(in, (Bytes{0x02, 0xFF, 0x00}));
}

TEST(UsbBulk, AnOverlongResponseStopsInTheAssertionBeforeAnythingIsQueued)
{
  UsbChip chip;
  chip.Enumerate();
  Bytes packet(64, 0x55);
  EXPECT_THROW(UsbTransmitPacket(packet.data(), 64U), host::AssertionFailed);
  for (int i = 0; i < 5; i++) chip.host().Frame();
  Bytes in;
  EXPECT_EQ(chip.bus().In(5U, 1U, &in), UsbHandshake::kNak);
}

TEST(UsbBulk, AHostThatKeepsSendingWithoutReadingLosesNothingItWasAnswered)
{
  UsbChip chip;
  chip.Enumerate();
  // Two requests fill the OUT FIFO; a third finds no room and waits in the endpoint's
  // buffer, which stays unarmed: a fourth is answered NAK until there is room, not dropped.
  Bytes first = Frame(40, 0x01U);
  const Bytes second = Frame(22, 0x40U), third = Frame(20, 0x80U), fourth = Frame(3, 0xC0U);
  first.insert(first.end(), second.begin(), second.end());
  ASSERT_EQ(first.size(), 64U);
  ASSERT_EQ(chip.host().BulkOut(1U, first), UsbHandshake::kAck);
  ASSERT_EQ(chip.host().BulkOut(1U, third), UsbHandshake::kAck);
  ASSERT_EQ(chip.bus().Out(5U, 1U, fourth), UsbHandshake::kNak);
  PollFor(chip, 2);
  ASSERT_EQ(chip.host().BulkOut(1U, fourth), UsbHandshake::kAck);
  PollFor(chip, 4);
  ASSERT_EQ(chip.requests().size(), 4U);
  EXPECT_EQ(chip.requests()[1], Bytes(second.begin() + 1, second.end()));
  EXPECT_EQ(chip.requests()[2], Bytes(third.begin() + 1, third.end()));
  EXPECT_EQ(chip.requests()[3], Bytes(fourth.begin() + 1, fourth.end()));
  // Responses the host does not read: the second does not overwrite the first.
  Bytes a{0xFF, 0x01}, b{0xFF, 0x02};
  UsbTransmitPacket(a.data(), 2U);
  for (int i = 0; i < 3; i++) chip.host().Frame();
  UsbTransmitPacket(b.data(), 2U);
  for (int i = 0; i < 3; i++) chip.host().Frame();
  Bytes in;
  ASSERT_EQ(chip.host().BulkIn(1U, &in), UsbHandshake::kAck);
  EXPECT_EQ(in, (Bytes{0x02, 0xFF, 0x01}));
  ASSERT_EQ(chip.host().BulkIn(1U, &in), UsbHandshake::kAck);
  EXPECT_EQ(in, (Bytes{0x02, 0xFF, 0x02}));
}

TEST(UsbBulk, AHostThatVanishesMidTransferFindsTheDeviceWorkingAfterAReset)
{
  UsbChip chip;
  chip.Enumerate();
  Bytes packet{0xFF, 0x10, 0x20};
  UsbTransmitPacket(packet.data(), 3U);
  for (int i = 0; i < 5; i++) chip.host().Frame();  // the response waits; nobody reads it
  // The host is gone for a while, then comes back and enumerates afresh.
  for (int i = 0; i < 50; i++) chip.Poll();
  chip.Enumerate();
  ASSERT_EQ(chip.host().BulkOut(1U, Frame(2, 0x30U)), UsbHandshake::kAck);
  PollFor(chip, 1);
  ASSERT_EQ(chip.requests().size(), 1U);
  Bytes reply{0xFF};
  UsbTransmitPacket(reply.data(), 1U);
  Bytes in;
  ASSERT_EQ(chip.host().BulkIn(1U, &in), UsbHandshake::kAck);
  EXPECT_EQ(in, (Bytes{0x01, 0xFF}));
}

TEST(UsbBulk, AnAnnouncedLengthThatNeverArrivesIsCompletedByTheNextBytes)
{
  UsbChip chip;
  chip.Enumerate();
  ASSERT_EQ(chip.host().BulkOut(1U, {0x05, 0x01, 0x02}), UsbHandshake::kAck);
  for (int i = 0; i < 20; i++) chip.Poll();
  EXPECT_TRUE(chip.requests().empty());
  ASSERT_EQ(chip.host().BulkOut(1U, {0x02, 0x03, 0x04}), UsbHandshake::kAck);
  PollFor(chip, 1);
  ASSERT_EQ(chip.requests().size(), 1U);
  EXPECT_EQ(chip.requests()[0], (Bytes{0x01, 0x02, 0x02, 0x03, 0x04}));
}

TEST(UsbLifecycle, BackdoorExtensionAndRelease)
{
  struct Case {
    kvr_int32u before, after;
  } cases[] = {{0U, 2000U}, {1999U, 2000U}, {3000U, 3000U}};
  for (const Case &c : cases) {
    UsbChip chip(1U, 2U, 3U, c.before);
    EXPECT_EQ(usb_test::hooks().backdoor_extension, c.after) << c.before;
  }
  UsbChip chip;
  chip.Enumerate();
  // FS boards report each connection change of the PCD driver (start, connect); the OTG
  // boards' transport attaches the device once itself.
  const std::vector<bool> at_start = KVR_TEST_OTG ? std::vector<bool>{true} : std::vector<bool>{true, true};
  EXPECT_EQ(usb_test::hooks().connect, at_start);
  UsbFree();
  EXPECT_FALSE(chip.Attached());
  std::vector<bool> at_end = at_start;
  at_end.push_back(false);
  EXPECT_EQ(usb_test::hooks().connect, at_end);
}

TEST(UsbFifo, AFullFifoRefusesAndKeepsOrderAcrossTheWrap)
{
  static kvr_int8u a[64], b[64], c[4];
  UsbFifoMgrInit();
  const kvr_int8u h = UsbFifoMgrCreate(a, 64U);
  EXPECT_EQ(h, 0U);
  EXPECT_EQ(UsbFifoMgrCreate(b, 64U), 1U);
  EXPECT_EQ(UsbFifoMgrCreate(c, 4U), FIFO_ERR_INVALID_HANDLE);
  kvr_int8u v = 0U;
  for (int i = 0; i < 10; i++) ASSERT_EQ(UsbFifoMgrWrite(h, 0xEE), KVR_TRUE);
  for (int i = 0; i < 10; i++) ASSERT_EQ(UsbFifoMgrRead(h, &v), KVR_TRUE);
  for (int i = 0; i < 64; i++) ASSERT_EQ(UsbFifoMgrWrite(h, static_cast<kvr_int8u>(i)), KVR_TRUE) << i;
  EXPECT_EQ(UsbFifoMgrWrite(h, 0xAA), KVR_FALSE);
  EXPECT_EQ(UsbFifoMgrScan(h), 64U);
  for (int i = 0; i < 64; i++) {
    ASSERT_EQ(UsbFifoMgrRead(h, &v), KVR_TRUE);
    EXPECT_EQ(v, i);
  }
  EXPECT_EQ(UsbFifoMgrRead(h, &v), KVR_FALSE);
  EXPECT_THROW(UsbFifoMgrScan(2U), host::AssertionFailed);
}

}  // namespace
