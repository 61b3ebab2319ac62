// Register models (host::Device) mapped as simulated devices: one model per base address,
// each installed fresh and kept until Reset. The emulator maps the same models on its bus.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "device.h"
#include "host_sim.h"
#include "kvr_lib_types.h"

namespace host::stm32 {

template <typename Regs>
class RegDevices {
 public:
  // A fresh model mapped over 1 KiB at `base`, replacing what was there.
  Regs &Install(kvr_addr base, const char *name)
  {
    auto regs = std::make_unique<Regs>();
    Regs *p = regs.get();
    all_[base] = std::move(regs);
    host::MapDevices({{base, 0x400U, p, name}});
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
