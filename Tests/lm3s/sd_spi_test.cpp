// The SPI-mode SD card layer over the EK-LM3S6965 SSI0 interface, against the SD card
// model: card kinds and addressing, the command sequences of single and multiple block
// transfers, the disk-control commands, and refusals before or without a card.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "boot.h"
#include "fake_cop.h"
#include "test_clock.h"
#include "sd_spi.h"
#include "ti_host.h"
#include "ti_sysctl.h"

namespace {

using Kind = host::SdCardModel::Kind;
constexpr std::size_t kSectors = 8192;  // 4 MiB

std::vector<kvr_int8u> Pattern()
{
  std::vector<kvr_int8u> image(kSectors * 512U);
  // The term i * 7 repeats every 256 bytes, so by itself it would make all sectors equal. Mixing
  // in the sector number i >> 9 makes a read from a wrong sector visible: byte 0 is 0 in sector 0
  // and 100 in sector 100. Only the low byte counts, so sectors 256 apart are the same.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<kvr_int8u>((i * 7U) ^ (i >> 9));
  return image;
}

// Starts each test with no card and a drive that is not initialised. The drive state lives in the
// driver, outside the fixture, so SetUp forces it through a failing disk_initialize.
class SdSpi : public ::testing::Test {
 protected:
  void SetUp() override
  {
    host::ti::ResetPeripherals();
    fake_cop::Reset();
    test_clock::Start(1U);  // a millisecond passes at every poll of the timer
    SysCtlClockSet(SYSCTL_SYSDIV_4 | SYSCTL_USE_PLL | SYSCTL_OSC_MAIN | SYSCTL_XTAL_8MHZ);
    // A failed initialisation without a card: the drive starts out not initialised.
    ASSERT_EQ(disk_initialize(0), STA_NOINIT);
    // The failed initialisation exchanged bytes of its own; clearing the count lets a test claim
    // that the driver sent nothing.
    host::ti::Ssi0().exchanges = 0U;
  }
  // Replaces the card in the slot. The assignment destroys the previous card, so SSI0 must be
  // pointed at the new one before any further transfer. The driver is not told, so a test calls
  // disk_initialize after a change of card.
  void Insert(Kind kind)
  {
    card_ = std::make_unique<host::SdCardModel>(Pattern(), kind);
    host::ti::Ssi0().card = card_.get();
  }
  // Returns a copy of the commands logged after position from; take commands.size() before the
  // operation under test to leave out the initialisation.
  std::vector<std::uint8_t> CommandsSince(std::size_t from) const
  {
    return {card_->commands.begin() + static_cast<long>(from), card_->commands.end()};
  }
  std::unique_ptr<host::SdCardModel> card_;
};

struct KindCase {
  Kind kind;
  // Bit flags rather than a running number: 0x0C is the 0x04 of a StandardV2 card plus 0x08, and
  // HighCapacity is the one kind here that is not byte addressed.
  BYTE card_type;
  const char *name;
};

class SdSpiKinds : public SdSpi, public ::testing::WithParamInterface<KindCase> {};

TEST_P(SdSpiKinds, InitialisesEachCardKindWithItsAddressing)
{
  Insert(GetParam().kind);
  EXPECT_EQ(disk_initialize(0), 0);
  BYTE type = 0;
  ASSERT_EQ(disk_ioctl(0, MMC_GET_TYPE, &type), RES_OK);
  EXPECT_EQ(type, GetParam().card_type);
  EXPECT_EQ(host::ti::Ssi0().bit_rate, 12500000U) << "fast clock after initialisation";

  // Sector 100 read back whatever the addressing: byte addresses for all but high capacity.
  std::vector<BYTE> buf(512);
  // A byte-addressed card must be sent 100 * 512 = 51200, a high capacity card plain 100. Since
  // the pattern differs between nearby sectors, a mix-up does not pass unnoticed.
  ASSERT_EQ(disk_read(0, buf.data(), 100, 1), RES_OK);
  EXPECT_TRUE(std::equal(buf.begin(), buf.end(), card_->Image().begin() + 100 * 512));

  DWORD count = 0;
  ASSERT_EQ(disk_ioctl(0, GET_SECTOR_COUNT, &count), RES_OK);
  EXPECT_EQ(count, kSectors);
}

INSTANTIATE_TEST_SUITE_P(Cards, SdSpiKinds,
                         ::testing::Values(KindCase{Kind::kHighCapacity, 0x0C, "HighCapacity"},
                                           KindCase{Kind::kStandardV2, 0x04, "StandardV2"},
                                           KindCase{Kind::kStandardV1, 0x02, "StandardV1"},
                                           KindCase{Kind::kMmc, 0x01, "Mmc"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SdSpi, InitialisationStartsWithSlowClockAndCommandZero)
{
  Insert(Kind::kHighCapacity);
  ASSERT_EQ(disk_initialize(0), 0);
  ASSERT_GE(card_->commands.size(), 4U);
  EXPECT_EQ(card_->commands[0], 0);
  EXPECT_EQ(card_->commands[1], 8);
  // CMD58 reads the OCR, whose capacity bit decides between block and byte addresses, so it comes
  // after the card has left the idle state.
  EXPECT_EQ(card_->commands.back(), 58);
}

TEST_F(SdSpi, SingleSectorReadUsesCmd17WithoutStop)
{
  Insert(Kind::kHighCapacity);
  ASSERT_EQ(disk_initialize(0), 0);
  const std::size_t from = card_->commands.size();
  std::vector<BYTE> buf(512);
  ASSERT_EQ(disk_read(0, buf.data(), 7, 1), RES_OK);
  EXPECT_EQ(CommandsSince(from), std::vector<std::uint8_t>({17}));
}

TEST_F(SdSpi, MultiSectorReadUsesCmd18AndAlwaysStops)
{
  Insert(Kind::kStandardV2);
  ASSERT_EQ(disk_initialize(0), 0);
  const std::size_t from = card_->commands.size();
  std::vector<BYTE> buf(3 * 512);
  ASSERT_EQ(disk_read(0, buf.data(), 20, 3), RES_OK);
  // CMD18 has no block count, so the card keeps sending until CMD12 stops it.
  EXPECT_EQ(CommandsSince(from), std::vector<std::uint8_t>({18, 12}));
  EXPECT_TRUE(std::equal(buf.begin(), buf.end(), card_->Image().begin() + 20 * 512));
}

TEST_F(SdSpi, WrittenSectorsReachTheCardAndReadBack)
{
  for (Kind kind : {Kind::kHighCapacity, Kind::kStandardV1, Kind::kMmc}) {
    Insert(kind);
    ASSERT_EQ(disk_initialize(0), 0);
    std::vector<BYTE> data(2 * 512);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(0xA5U ^ i);
    const std::size_t from = card_->commands.size();
    ASSERT_EQ(disk_write(0, data.data(), 40, 2), RES_OK);
    const auto cmds = CommandsSince(from);
    // A multiple-block write pre-erases on SD cards only.
    if (kind == Kind::kMmc) {
      EXPECT_EQ(cmds, std::vector<std::uint8_t>({25}));
    } else {
      // The model logs an application command with 0x80 added, so this is CMD55, ACMD23, CMD25. No
      // CMD12 follows because in SPI mode a multiple-block write ends with a stop token, not a
      // command.
      EXPECT_EQ(cmds, std::vector<std::uint8_t>({55, 0x80 | 23, 25}));
    }
    // Compared with the card's own image, since a read through the driver could hide an addressing
    // error made the same way in both directions.
    EXPECT_TRUE(std::equal(data.begin(), data.end(), card_->Image().begin() + 40 * 512));
    ASSERT_EQ(disk_write(0, data.data(), 50, 1), RES_OK);
    std::vector<BYTE> back(512);
    ASSERT_EQ(disk_read(0, back.data(), 50, 1), RES_OK);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin()));
  }
}

TEST_F(SdSpi, RejectedBlockFailsTheWrite)
{
  Insert(Kind::kHighCapacity);
  ASSERT_EQ(disk_initialize(0), 0);
  card_->reject_writes = true;
  std::vector<BYTE> data(2 * 512, 0x11);
  EXPECT_EQ(disk_write(0, data.data(), 3, 1), RES_ERROR);
  // One and two sectors take different commands, so a rejected block is tried on both paths.
  EXPECT_EQ(disk_write(0, data.data(), 3, 2), RES_ERROR);
  // The card is still usable afterwards.
  card_->reject_writes = false;
  EXPECT_EQ(disk_write(0, data.data(), 3, 1), RES_OK);
}

TEST_F(SdSpi, RefusesOtherDrivesAndZeroCountsWithoutTouchingTheCard)
{
  Insert(Kind::kHighCapacity);
  BYTE buf[512];
  EXPECT_EQ(disk_initialize(1), STA_NOINIT);
  // The count is checked before the drive state: count 0 is a parameter error here, while the same
  // call with count 1 reports that the drive is not ready.
  EXPECT_EQ(disk_read(0, buf, 0, 0), RES_PARERR) << "count 0, even before initialisation";
  EXPECT_EQ(disk_read(0, buf, 0, 1), RES_NOTRDY);
  EXPECT_EQ(disk_write(0, buf, 0, 1), RES_NOTRDY);
  EXPECT_EQ(disk_ioctl(0, CTRL_SYNC, nullptr), RES_NOTRDY);
  EXPECT_EQ(host::ti::Ssi0().exchanges, 0U);
  ASSERT_EQ(disk_initialize(0), 0);
  EXPECT_EQ(disk_status(1), STA_NOINIT);
  EXPECT_EQ(disk_read(1, buf, 0, 1), RES_PARERR);
  EXPECT_EQ(disk_ioctl(0, GET_SECTOR_SIZE, buf), RES_PARERR);
}

TEST_F(SdSpi, NoCardLeavesTheDriveNotInitialised)
{
  EXPECT_EQ(disk_initialize(0), STA_NOINIT);  // every reply reads 0xFF
  EXPECT_EQ(disk_status(0), STA_NOINIT);
  BYTE buf[512];
  EXPECT_EQ(disk_read(0, buf, 0, 1), RES_NOTRDY);
}

TEST_F(SdSpi, StatusAndEraseBlockOnlyForTheCardsThatHaveThem)
{
  Insert(Kind::kHighCapacity);
  ASSERT_EQ(disk_initialize(0), 0);
  BYTE status[64];
  EXPECT_EQ(disk_ioctl(0, MMC_GET_SDSTAT, status), RES_OK);
  DWORD block = 0;
  ASSERT_EQ(disk_ioctl(0, GET_BLOCK_SIZE, &block), RES_OK);
  // The result is in sectors: 16 << 4 is 256 sectors of 512 bytes, or 128 KB.
  EXPECT_EQ(block, 16U << 4) << "AU size field 4 of the SD status";

  Insert(Kind::kStandardV1);
  ASSERT_EQ(disk_initialize(0), 0);
  const std::size_t from = card_->commands.size();
  // The refusal comes from the card type found at initialisation, which is why the log below stays
  // empty.
  EXPECT_EQ(disk_ioctl(0, MMC_GET_SDSTAT, status), RES_ERROR);
  EXPECT_TRUE(CommandsSince(from).empty()) << "no command for the SD status of a version 1 card";
}

TEST_F(SdSpi, RegistersReadThroughDiskControl)
{
  Insert(Kind::kHighCapacity);
  ASSERT_EQ(disk_initialize(0), 0);
  BYTE reg[16];
  ASSERT_EQ(disk_ioctl(0, MMC_GET_CSD, reg), RES_OK);
  EXPECT_EQ(reg[0] >> 6, 1) << "CSD version 2";
  ASSERT_EQ(disk_ioctl(0, MMC_GET_CID, reg), RES_OK);
  EXPECT_EQ(reg[1], 'K');
  BYTE ocr[4];
  ASSERT_EQ(disk_ioctl(0, MMC_GET_OCR, ocr), RES_OK);
  EXPECT_EQ(ocr[0] & 0x40, 0x40) << "card capacity status";
  EXPECT_EQ(disk_ioctl(0, CTRL_SYNC, nullptr), RES_OK);
}

struct FaultCase {
  const char *name;
  // A plain function pointer, so the lambdas in the table cannot capture anything and change the
  // card only through their argument.
  void (*fault)(host::SdCardModel &card);
  bool initialises;        // disk_initialize still finds the card
  DRESULT read_result;     // a one-sector read afterwards
};

class SdSpiFaults : public SdSpi, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SdSpiFaults, CardFaultsFailWithinTheirTimeLimits)
{
  Insert(Kind::kHighCapacity);
  // The fault is set before disk_initialize, so it is present from the first command onwards.
  GetParam().fault(*card_);
  const kvr_int32u before = test_clock::Now();
  const DSTATUS st = disk_initialize(0);
  EXPECT_EQ(st, GetParam().initialises ? 0 : STA_NOINIT);
  // Every wait is bounded: the 1000 ms budget of initialisation, 500 ms per readiness wait.
  EXPECT_LT(test_clock::Now() - before, 5000U);
  BYTE buf[512];
  EXPECT_EQ(disk_read(0, buf, 1, 1), GetParam().read_result);
}

// 1 << 30 polls are far more than the time budget allows, so that card never becomes ready.
// NoDataToken is the one fault that lets initialisation succeed, as that needs only command
// responses; the read then waits for a data block that never starts, giving RES_ERROR instead of
// RES_NOTRDY.
INSTANTIATE_TEST_SUITE_P(
    Cards, SdSpiFaults,
    ::testing::Values(
        FaultCase{"NeverLeavesIdle", [](host::SdCardModel &c) { c.init_polls = 1 << 30; }, false, RES_NOTRDY},
        FaultCase{"WrongCmd8Echo", [](host::SdCardModel &c) { c.bad_echo = true; }, false, RES_NOTRDY},
        FaultCase{"AlwaysBusy", [](host::SdCardModel &c) { c.always_busy = true; }, false, RES_NOTRDY},
        FaultCase{"NoDataToken", [](host::SdCardModel &c) { c.no_data_token = true; }, true, RES_ERROR}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SdSpi, WrongCmd8EchoIsNeverTakenForAVersionOneCard)
{
  Insert(Kind::kHighCapacity);
  card_->bad_echo = true;
  EXPECT_EQ(disk_initialize(0), STA_NOINIT);
  // CMD16 sets the block length for byte-addressed cards; seeing it would mean that the driver had
  // gone on with the card after the wrong echo.
  EXPECT_EQ(std::count(card_->commands.begin(), card_->commands.end(), 16), 0) << "no CMD16 of the version 1 path";
}

TEST_F(SdSpi, BusyCardAfterInitialisationFailsTheTransferNotTheDrive)
{
  Insert(Kind::kHighCapacity);
  ASSERT_EQ(disk_initialize(0), 0);
  // Set only after a successful initialisation, so the calls below get past the drive check and
  // fail while waiting for the card.
  card_->always_busy = true;
  BYTE buf[512] = {};
  EXPECT_EQ(disk_read(0, buf, 1, 1), RES_ERROR);
  EXPECT_EQ(disk_write(0, buf, 1, 1), RES_ERROR);
  EXPECT_EQ(disk_ioctl(0, CTRL_SYNC, nullptr), RES_ERROR);
  EXPECT_EQ(disk_status(0), 0) << "a card that stops answering is not noticed by the status";
}

// A card checks the CRC of CMD0 and CMD8 even in SPI mode; the model does too, so that a
// wrong CRC byte in the driver fails here as it would on every real card.
TEST(SdCardModel, Cmd0AndCmd8WithAWrongCrcAreRefusedWithTheCrcErrorBit)
{
  struct Frame {
    std::uint8_t bytes[6];
    std::uint8_t r1;
  };
  // The first byte is 0x40 plus the command number, so 0x48 is CMD8 and 0x7A is CMD58. In the
  // reply 0x01 means idle and 0x08 a CRC error, together 0x09. The order matters: the card must be
  // idle from CMD0 before the later frames.
  const Frame frames[] = {
      {{0x40, 0, 0, 0, 0, 0x95}, 0x01},        // CMD0, valid CRC: idle
      {{0x40, 0, 0, 0, 0, 0x01}, 0x09},        // CMD0, CRC of the other commands: CRC error
      {{0x48, 0, 0, 0x01, 0xAA, 0x01}, 0x09},  // CMD8 without its CRC
      {{0x48, 0, 0, 0x01, 0xAA, 0x87}, 0x01},  // CMD8, valid CRC
      {{0x7A, 0, 0, 0, 0, 0x01}, 0x01},        // CMD58: CRC checking is off for the rest
  };
  host::SdCardModel card(std::vector<kvr_int8u>(512U * 16U));
  card.Select(true);
  for (const Frame &f : frames) {
    for (std::uint8_t b : f.bytes) card.Exchange(b);
    std::uint8_t r1 = 0xFF;
    // The card may answer a few bytes late and the line reads 0xFF until then. An R1 reply has its
    // top bit clear, so 0xFF cannot be mistaken for one.
    for (int n = 0; n < 8 && r1 == 0xFF; ++n) r1 = card.Exchange(0xFF);
    EXPECT_EQ(r1, f.r1) << "command 0x" << std::hex << int(f.bytes[0]) << " with CRC byte 0x" << int(f.bytes[5]);
    // CMD8 and CMD58 send four more bytes after R1; left unread, they would be taken for the reply
    // to the next frame.
    for (int n = 0; n < 8; ++n) card.Exchange(0xFF);  // the rest of the response
  }
}

TEST_F(SdSpi, DamagedCsdGivesSmallSizesInsteadOfUndefinedShifts)
{
  // A version 1 CSD whose size exponents lie below those of any real card.
  Insert(Kind::kStandardV1);
  ASSERT_EQ(disk_initialize(0), 0);
  // With every field 0 the capacity is (0 + 1) * 2^(0 + 2) * 2^0 = 4 bytes, less than one sector.
  // Converting to sectors would mean a shift by 2 - 9, a negative amount, which is undefined in C.
  card_->csd.assign(16, 0x00);
  // A starting value other than 0 shows that the driver really stored the result.
  DWORD count = 1234;
  ASSERT_EQ(disk_ioctl(0, GET_SECTOR_COUNT, &count), RES_OK);
  EXPECT_EQ(count, 0U);
  DWORD block = 1234;
  ASSERT_EQ(disk_ioctl(0, GET_BLOCK_SIZE, &block), RES_OK);
  EXPECT_EQ(block, 0U);
}

}  // namespace
