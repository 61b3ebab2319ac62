// Register model of the LM3S flash controller over the simulated NOR flash: FMA, FMD, FMC
// with its write key, FCRIS, FCIM, FCMISC. A command runs when FMC is written with the key
// and one command bit; it completes at once (the bit reads back 0, PRIS is set). A program
// or erase of a block the protection registers guard sets ARIS and changes nothing; a
// wrong key is ignored. Power cuts come from the NOR flash (host::PowerCut).
#pragma once

#include "device.h"
#include "kvr_types.h"

namespace host {
class NorFlash;

namespace ti {
class SysCtlModel;

class FlashCtrlModel : public Device {
 public:
  explicit FlashCtrlModel(SysCtlModel *sysctl) : sysctl_(sysctl) {}
  kvr_int32u Read(kvr_addr offset) override;
  void Write(kvr_addr offset, kvr_int32u value) override;

  NorFlash *flash = nullptr;  // mapped at address 0
  int refused_keys = 0;       // FMC writes without the key
  // Called after each program or erase that changed the flash (the emulator drops code it
  // translated from that range).
  void (*on_change)(void *user, kvr_addr addr, kvr_int32u len) = nullptr;
  void *on_change_user = nullptr;

 private:
  void Command(kvr_int32u command);

  SysCtlModel *sysctl_;
  kvr_int32u fma_ = 0U, fmd_ = 0U, fcris_ = 0U, fcim_ = 0U;
};

}  // namespace ti
}  // namespace host
