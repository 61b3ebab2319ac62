/*
 * Turns the bytes of an image file into address and data pairs for the caller to write into the
 * flash. The file is read whole into memory; LoadImage picks the format from its first four bytes
 * and hands an ELF to LoadElf, which reads through the bounds-checked Reader. On failure the
 * output list and map may already hold part of the result.
 */
#include "image.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace emu {
namespace {

// Little-endian reads with a sticky flag: a read past the end gives 0 and clears ok for good, so a
// caller can read several fields and test ok once.
struct Reader {
  const std::vector<kvr_int8u> &f;
  bool ok = true;
  kvr_int32u U32(std::size_t at)
  {
    if (at + 4U > f.size()) {
      ok = false;
      return 0U;
    }
    // The top byte is widened to unsigned first, because 0x80 << 24 does not fit in an int.
    return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | (static_cast<kvr_int32u>(f[at + 3]) << 24);
  }
  kvr_int32u U16(std::size_t at)
  {
    if (at + 2U > f.size()) {
      ok = false;
      return 0U;
    }
    return f[at] | (f[at + 1] << 8);
  }
};

constexpr kvr_int32u kPtLoad = 1U, kShtSymtab = 2U;

bool LoadElf(const std::vector<kvr_int8u> &f, std::vector<Segment> *segs, std::map<std::string, kvr_addr> *syms,
             std::string *error)
{
  Reader r{f};
  // 32-bit little-endian ARM executable.
  if (f.size() < 52U || f[4] != 1U || f[5] != 1U || r.U16(18) != 40U) {
    *error = "not a 32-bit little-endian Arm ELF file";
    return false;
  }
  const kvr_int32u phoff = r.U32(28), shoff = r.U32(32);
  const kvr_int32u phentsize = r.U16(42), phnum = r.U16(44), shentsize = r.U16(46), shnum = r.U16(48);
  for (kvr_int32u i = 0; i < phnum; ++i) {
    const std::size_t ph = phoff + std::size_t{i} * phentsize;
    if (r.U32(ph) != kPtLoad) continue;
    const kvr_int32u offset = r.U32(ph + 4), paddr = r.U32(ph + 12), filesz = r.U32(ph + 16);
    if (!r.ok || std::size_t{offset} + filesz > f.size()) {
      *error = "ELF segment outside the file";
      return false;
    }
    // A segment without file bytes, such as zeroed data, puts nothing in the flash.
    if (filesz == 0U) continue;
    segs->push_back({paddr, std::vector<kvr_int8u>(f.begin() + offset, f.begin() + offset + filesz)});
  }
  // Symbols, for the emulator's view of the program (assertion stop).
  for (kvr_int32u i = 0; i < shnum && syms != nullptr; ++i) {
    const std::size_t sh = shoff + std::size_t{i} * shentsize;
    if (r.U32(sh + 4) != kShtSymtab) continue;
    const kvr_int32u off = r.U32(sh + 16), size = r.U32(sh + 20), link = r.U32(sh + 24);
    const std::size_t strsh = shoff + std::size_t{link} * shentsize;
    const kvr_int32u stroff = r.U32(strsh + 16), strsize = r.U32(strsh + 20);
    if (!r.ok || std::size_t{off} + size > f.size() || std::size_t{stroff} + strsize > f.size()) break;
    for (kvr_int32u s = 0; s + 16U <= size; s += 16U) {
      const kvr_int32u name = r.U32(off + s), value = r.U32(off + s + 4);
      if (name == 0U || name >= strsize) continue;
      const char *p = reinterpret_cast<const char *>(f.data() + stroff + name);
      // The length is bounded by the string table's end, in case the last name has no terminator.
      const std::size_t n = strnlen(p, strsize - name);
      (*syms)[std::string(p, n)] = value;
    }
  }
  if (!r.ok) {
    *error = "truncated ELF file";
    return false;
  }
  return true;
}

}  // namespace

bool LoadImage(const std::string &path, kvr_addr bin_base, std::vector<Segment> *segments,
               std::map<std::string, kvr_addr> *symbols, std::string *error)
{
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  const std::vector<kvr_int8u> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The literal is split because "\x7FE" would read the E as a third hex digit.
  if (f.size() >= 4U && std::memcmp(f.data(), "\x7F" "ELF", 4) == 0) {
    if (!LoadElf(f, segments, symbols, error)) {
      *error = path + ": " + *error;
      return false;
    }
    return true;
  }
  segments->push_back({bin_base, f});
  return true;
}

}  // namespace emu
