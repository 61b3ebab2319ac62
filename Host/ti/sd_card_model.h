// An SD card in SPI mode over a FAT image: command frames with R1/R3/R7 responses (the CRC
// checked on CMD0 and CMD8, as cards do in SPI mode), single and
// multiple block reads and writes with their tokens, CSD/CID/OCR/SD status, and every write
// stored back into the image (and its file, when one is attached).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "kvr_types.h"

namespace host {

class SdCardModel {
 public:
  enum class Kind { kHighCapacity, kStandardV2, kStandardV1, kMmc };

  explicit SdCardModel(std::vector<kvr_int8u> image, Kind kind = Kind::kHighCapacity);
  // Loads the image from `path`; every write goes back to the file. Throws on I/O errors.
  static SdCardModel FromFile(const std::string &path, Kind kind = Kind::kHighCapacity);
  // The runners' card of --sd: the card of `path`, or none with the reason in `error`.
  static std::unique_ptr<SdCardModel> Open(const std::string &path, std::string *error);

  // The bus: card select (low = selected) and one byte exchanged each way.
  void Select(bool selected);
  kvr_int8u Exchange(kvr_int8u in);

  const std::vector<kvr_int8u> &Image() const { return image_; }
  std::vector<std::uint8_t> commands;  // command indexes received, in order (ACMDs + 0x80)
  int busy_after_write = 2;            // busy bytes after a data response
  bool reject_writes = false;          // data response "write error"
  // Faults: initialisation that never ends, a wrong CMD8 echo, a card that holds its data
  // line low (busy) for ever, a read that never sends its data token.
  int init_polls = 3;                  // ACMD41/CMD1 calls until the card leaves idle state
  bool bad_echo = false;
  bool always_busy = false;
  bool no_data_token = false;
  std::vector<kvr_int8u> csd;          // when set: the CSD register sent instead of the real one

 private:
  enum class Rx { kCommand, kWaitToken, kBlock };
  void Command(const std::uint8_t frame[6]);
  void QueueBlock(const std::uint8_t *data, std::size_t len);
  void QueueSector(std::uint32_t sector);
  std::uint32_t SectorOf(std::uint32_t arg) const;
  void StoreBlock();
  std::uint8_t R1() const { return idle_ ? 0x01U : 0x00U; }

  std::vector<kvr_int8u> image_;
  Kind kind_;
  std::string path_;
  bool selected_ = false;
  bool idle_ = true;
  bool app_ = false;
  int init_polls_ = 0;
  std::deque<kvr_int8u> out_;
  std::uint8_t frame_[6] = {};
  int frame_len_ = 0;
  Rx rx_ = Rx::kCommand;
  bool multi_write_ = false;
  bool multi_read_ = false;
  std::uint32_t next_sector_ = 0U;
  std::uint32_t write_sector_ = 0U;
  std::vector<kvr_int8u> block_;
};

}  // namespace host
