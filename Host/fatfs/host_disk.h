// The SD card of the host builds: drive 0 of the FAT file system's disk layer over an image
// file (changes are written back at once) or over an image in memory, with injectable faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

struct DiskFaults {
  long fail_read_after = -1;    // reads after this many succeed fail (-1: never)
  long fail_write_after = -1;   // writes after this many succeed fail (-1: never)
  bool write_protected = false;
  bool not_ready = false;       // the card does not answer its initialisation
};

// Inserts a card holding the image file; false when it cannot be opened for reading and writing.
bool DiskAttachFile(const std::string &path);
// Inserts a card whose sectors are the buffer (its size rounded down to whole sectors).
void DiskAttachMemory(std::uint8_t *image, std::size_t size);
// Removes the card.
void DiskDetach();

DiskFaults &DiskFaultsOf();
long DiskReadCount();
long DiskWriteCount();

}  // namespace host
