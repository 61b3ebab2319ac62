// Builds S-record lines for the tests, with knobs for the malformed kinds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace srec {

// type '0'..'9'; the address has 2, 3 or 4 bytes for types 0/1/5/9, 2/6/8 and 3/7.
// count_delta changes the count byte, checksum_delta the checksum byte.
inline std::string Line(char type, std::uint32_t address, const std::vector<std::uint8_t> &data,
                        int count_delta = 0, int checksum_delta = 0)
{
  const int addr_bytes = (type == '2' || type == '6' || type == '8') ? 3 : ((type == '3' || type == '7') ? 4 : 2);
  std::vector<std::uint8_t> bytes;
  bytes.push_back(static_cast<std::uint8_t>(addr_bytes + data.size() + 1 + count_delta));
  for (int i = addr_bytes - 1; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(address >> (8 * i)));
  bytes.insert(bytes.end(), data.begin(), data.end());
  unsigned sum = 0;
  for (std::uint8_t b : bytes) sum += b;
  bytes.push_back(static_cast<std::uint8_t>(~sum + checksum_delta));
  static const char hex[] = "0123456789ABCDEF";
  std::string s = "S";
  s += type;
  for (std::uint8_t b : bytes) {
    s += hex[b >> 4];
    s += hex[b & 15];
  }
  return s;
}

inline std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t first = 0)
{
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(first + i * 7);
  return v;
}

}  // namespace srec
