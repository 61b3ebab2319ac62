// Register models mapped as simulated devices: one model per base address, its register
// reads and writes handed to two functions with the offset from the base.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "host_sim.h"
#include "kvr_lib_types.h"

namespace host::stm32 {

template <typename Regs>
class RegDevices {
 public:
  using ReadFn = kvr_int32u (*)(Regs &, kvr_addr offset);
  using WriteFn = void (*)(Regs &, kvr_addr offset, kvr_int32u value);

  // A fresh model mapped over `size` bytes (1 KiB unless given) at `base`, replacing what was there.
  Regs &Install(kvr_addr base, const char *name, ReadFn read, WriteFn write, kvr_int32u size = 0x400U)
  {
    auto regs = std::make_unique<Regs>();
    Regs *p = regs.get();
    all_[base] = std::move(regs);
    host::Unmap(base);
    host::MapDevice(
        base, size, [p, base, read](kvr_addr a) { return read(*p, a - base); },
        [p, base, write](kvr_addr a, kvr_int32u v) { write(*p, a - base, v); }, name);
    return *p;
  }

  // The model at `base`; a missing one is a fault of the test or runner set-up.
  Regs &At(kvr_addr base)
  {
    const auto it = all_.find(base);
    if (it == all_.end()) {
      std::fprintf(stderr, "no register model installed at 0x%08x\n", static_cast<unsigned>(base));
      std::abort();
    }
    return *it->second;
  }
  Regs *Find(kvr_addr base)
  {
    const auto it = all_.find(base);
    return (it == all_.end()) ? nullptr : it->second.get();
  }

  void Reset()
  {
    for (auto &entry : all_) host::Unmap(entry.first);
    all_.clear();
  }

 private:
  std::map<kvr_addr, std::unique_ptr<Regs>> all_;
};

}  // namespace host::stm32
