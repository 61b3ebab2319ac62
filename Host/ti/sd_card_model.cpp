// SD card in SPI mode over an image held in memory (and written back to its file).
#include "sd_card_model.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace host {
namespace {
constexpr std::uint32_t kSector = 512U;
constexpr std::uint8_t kTokenData = 0xFEU;
constexpr std::uint8_t kTokenMultiWrite = 0xFCU;
constexpr std::uint8_t kTokenStop = 0xFDU;
constexpr std::uint8_t kIllegal = 0x04U;
constexpr std::uint8_t kCrcError = 0x08U;

// The CRC byte of a command frame: CRC7 (x^7 + x^3 + 1) of the first five bytes, end bit 1.
std::uint8_t FrameCrc(const std::uint8_t f[6])
{
  std::uint8_t crc = 0U;
  for (int i = 0; i < 5; ++i) {
    for (int bit = 7; bit >= 0; --bit) {
      const bool in = ((f[i] >> bit) & 1U) != 0U;
      const bool top = (crc & 0x40U) != 0U;
      crc = static_cast<std::uint8_t>((crc << 1) & 0x7FU);
      if (in != top) crc ^= 0x09U;
    }
  }
  return static_cast<std::uint8_t>((crc << 1) | 1U);
}
}  // namespace

SdCardModel::SdCardModel(std::vector<kvr_int8u> image, Kind kind) : image_(std::move(image)), kind_(kind)
{
  image_.resize((image_.size() + kSector - 1U) / kSector * kSector);
}

SdCardModel SdCardModel::FromFile(const std::string &path, Kind kind)
{
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read SD card image " + path);
  std::vector<kvr_int8u> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SdCardModel card(std::move(data), kind);
  card.path_ = path;
  return card;
}

std::unique_ptr<SdCardModel> SdCardModel::Open(const std::string &path, std::string *error)
{
  try {
    return std::make_unique<SdCardModel>(FromFile(path));
  } catch (const std::exception &e) {
    *error = e.what();
    return nullptr;
  }
}

void SdCardModel::Select(bool selected)
{
  if (selected && !selected_) frame_len_ = 0;
  selected_ = selected;
}

std::uint32_t SdCardModel::SectorOf(std::uint32_t arg) const
{
  return (kind_ == Kind::kHighCapacity) ? arg : arg / kSector;
}

void SdCardModel::QueueBlock(const std::uint8_t *data, std::size_t len)
{
  out_.push_back(0xFFU);  // access time
  out_.push_back(kTokenData);
  out_.insert(out_.end(), data, data + len);
  out_.push_back(0x00U);  // CRC (not checked in SPI mode)
  out_.push_back(0x00U);
}

void SdCardModel::QueueSector(std::uint32_t sector)
{
  if (std::uint64_t{sector} * kSector + kSector > image_.size()) {
    out_.push_back(0x08U);  // data error token: out of range
    multi_read_ = false;
    return;
  }
  QueueBlock(&image_[std::size_t{sector} * kSector], kSector);
}

void SdCardModel::StoreBlock()
{
  const std::uint64_t off = std::uint64_t{write_sector_} * kSector;
  if (reject_writes || off + kSector > image_.size()) {
    out_.push_back(0x0DU);  // data rejected: write error
    return;
  }
  std::memcpy(&image_[off], block_.data(), kSector);
  if (!path_.empty()) {
    const int fd = ::open(path_.c_str(), O_WRONLY);
    if (fd < 0 || ::pwrite(fd, block_.data(), kSector, static_cast<off_t>(off)) != kSector) {
      if (fd >= 0) ::close(fd);
      throw std::runtime_error("cannot write SD card image " + path_);
    }
    ::close(fd);
  }
  ++write_sector_;
  out_.push_back(0xE5U);  // data accepted (xxx0 0101)
  for (int i = 0; i < busy_after_write; ++i) out_.push_back(0x00U);
}

void SdCardModel::Command(const std::uint8_t f[6])
{
  const std::uint8_t index = f[0] & 0x3FU;
  const std::uint32_t arg = (std::uint32_t{f[1]} << 24) | (std::uint32_t{f[2]} << 16) | (std::uint32_t{f[3]} << 8) | f[4];
  const bool app = app_;
  app_ = false;
  commands.push_back(static_cast<std::uint8_t>(app ? (0x80U | index) : index));
  if (index == 12U) {  // stop transmission: the stream ends, a stuff byte, then R1
    multi_read_ = false;
    out_.clear();
    out_.push_back(0xFFU);
    out_.push_back(0xFFU);
    out_.push_back(0x00U);
    return;
  }
  out_.push_back(0xFFU);  // one byte of response time
  // SPI mode leaves CRC checking off, except for CMD0 (received in SD mode) and CMD8.
  if ((index == 0U || index == 8U) && f[5] != FrameCrc(f)) {
    out_.push_back(static_cast<std::uint8_t>(R1() | kCrcError));
    return;
  }
  const bool sd2 = (kind_ == Kind::kHighCapacity || kind_ == Kind::kStandardV2);
  if (idle_ && index != 0U && index != 8U && index != 55U && index != 58U && !(app && index == 41U) &&
      !(index == 1U && kind_ == Kind::kMmc)) {
    out_.push_back(0x01U | kIllegal);  // only initialisation commands in idle state
    return;
  }
  std::uint8_t reg[16] = {};
  switch (index) {
    case 0:
      idle_ = true;
      init_polls_ = 0;
      out_.push_back(0x01U);
      break;
    case 8:
      if (!sd2) {
        out_.push_back(0x01U | kIllegal);
        break;
      }
      out_.insert(out_.end(), {R1(), 0x00U, 0x00U, static_cast<std::uint8_t>((arg >> 8) & 0x0FU),
                               static_cast<std::uint8_t>((arg & 0xFFU) ^ (bad_echo ? 0x01U : 0x00U))});
      break;
    case 55:
      if (kind_ == Kind::kMmc) {
        out_.push_back(static_cast<std::uint8_t>(R1() | kIllegal));
        break;
      }
      app_ = true;
      out_.push_back(R1());
      break;
    case 41:
    case 1:
      if ((index == 41U && !app) || (index == 1U && kind_ != Kind::kMmc)) {
        out_.push_back(static_cast<std::uint8_t>(R1() | kIllegal));
        break;
      }
      if (++init_polls_ >= init_polls) idle_ = false;
      out_.push_back(R1());
      break;
    case 58:
      out_.insert(out_.end(), {R1(), static_cast<std::uint8_t>(0x80U | (kind_ == Kind::kHighCapacity ? 0x40U : 0x00U)),
                               0xFFU, 0x80U, 0x00U});
      break;
    case 16:
      out_.push_back(R1());
      break;
    case 9: {
      out_.push_back(R1());
      const std::uint32_t sectors = static_cast<std::uint32_t>(image_.size() / kSector);
      if (kind_ == Kind::kHighCapacity) {
        const std::uint32_t c_size = sectors / 1024U - 1U;
        reg[0] = 0x40U;
        reg[7] = static_cast<std::uint8_t>((c_size >> 16) & 0x3FU);
        reg[8] = static_cast<std::uint8_t>(c_size >> 8);
        reg[9] = static_cast<std::uint8_t>(c_size);
      } else {
        // Version 1 layout: READ_BL_LEN 9, C_SIZE_MULT 7 (x512), C_SIZE from the size.
        const std::uint32_t c_size = sectors / 512U - 1U;
        reg[5] = 0x09U;
        reg[6] = static_cast<std::uint8_t>((c_size >> 10) & 0x03U);
        reg[7] = static_cast<std::uint8_t>(c_size >> 2);
        reg[8] = static_cast<std::uint8_t>((c_size & 0x03U) << 6);
        reg[9] = 0x03U;
        reg[10] = 0x80U | 0x3FU;  // C_SIZE_MULT low bit, SECTOR_SIZE
        reg[11] = 0x80U;
        reg[13] = 0x40U;
      }
      if (csd.size() == sizeof(reg)) std::memcpy(reg, csd.data(), sizeof(reg));
      QueueBlock(reg, sizeof(reg));
      break;
    }
    case 10:
      out_.push_back(R1());
      std::memcpy(reg, "\x03KVSIMSD\x10\x00\x00\x00\x01\x01\x6a", 15);
      QueueBlock(reg, sizeof(reg));
      break;
    case 13:
      if (!app) {
        out_.push_back(static_cast<std::uint8_t>(R1() | kIllegal));
        break;
      }
      {
        out_.push_back(R1());
        out_.push_back(0x00U);  // second byte of R2
        std::uint8_t status[64] = {};
        status[10] = 0x40U;  // AU size 4 MB
        QueueBlock(status, sizeof(status));
      }
      break;
    case 23:
      out_.push_back(app ? R1() : static_cast<std::uint8_t>(R1() | kIllegal));
      break;
    case 17:
      out_.push_back(R1());
      if (!no_data_token) QueueSector(SectorOf(arg));
      break;
    case 18:
      out_.push_back(R1());
      multi_read_ = true;
      next_sector_ = SectorOf(arg);
      QueueSector(next_sector_++);
      break;
    case 24:
    case 25:
      out_.push_back(R1());
      write_sector_ = SectorOf(arg);
      multi_write_ = (index == 25U);
      rx_ = Rx::kWaitToken;
      break;
    default:
      out_.push_back(static_cast<std::uint8_t>(R1() | kIllegal));
      break;
  }
}

kvr_int8u SdCardModel::Exchange(kvr_int8u in)
{
  if (!selected_) return 0xFFU;  // the card does not drive its output while deselected
  if (always_busy) return 0x00U;

  kvr_int8u result = 0xFFU;
  if (!out_.empty()) {
    result = out_.front();
    out_.pop_front();
  }
  if (multi_read_ && out_.size() < 4U) QueueSector(next_sector_++);

  switch (rx_) {
    case Rx::kCommand:
      if (frame_len_ == 0 && (in & 0xC0U) != 0x40U) break;
      frame_[frame_len_++] = in;
      if (frame_len_ == 6) {
        frame_len_ = 0;
        Command(frame_);
      }
      break;
    case Rx::kWaitToken:
      if (!out_.empty()) break;  // still answering (response, busy)
      if (in == kTokenData || (multi_write_ && in == kTokenMultiWrite)) {
        block_.clear();
        rx_ = Rx::kBlock;
      } else if (multi_write_ && in == kTokenStop) {
        rx_ = Rx::kCommand;
        multi_write_ = false;
        out_.push_back(0xFFU);
        for (int i = 0; i < busy_after_write; ++i) out_.push_back(0x00U);
      } else if ((in & 0xC0U) == 0x40U) {  // a command instead of data
        rx_ = Rx::kCommand;
        frame_[0] = in;
        frame_len_ = 1;
      }
      break;
    case Rx::kBlock:
      block_.push_back(in);
      if (block_.size() == kSector + 2U) {  // data and CRC
        StoreBlock();
        rx_ = multi_write_ ? Rx::kWaitToken : Rx::kCommand;
      }
      break;
  }
  return result;
}

}  // namespace host
