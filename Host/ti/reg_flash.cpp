#include "reg_flash.h"

#include "nor_flash.h"
#include "reg_sysctl.h"
#include "ti_hw.h"

namespace host::ti {
namespace {
using namespace ::ti;
constexpr kvr_addr Off(kvr_addr reg) { return reg - FLASH_CTRL_BASE; }
constexpr kvr_int32u kCommands = FLASH_FMC_WRITE | FLASH_FMC_ERASE | FLASH_FMC_MERASE | FLASH_FMC_COMT;
}  // namespace

kvr_int32u FlashCtrlModel::Read(kvr_addr off)
{
  switch (off) {
    case Off(FLASH_FMA): return fma_;
    case Off(FLASH_FMD): return fmd_;
    case Off(FLASH_FMC): return 0U;  // commands complete at once; the key reads 0
    case Off(FLASH_FCRIS): return fcris_;
    case Off(FLASH_FCIM): return fcim_;
    case Off(FLASH_FCMISC): return fcris_ & fcim_;
    default: return 0U;
  }
}

void FlashCtrlModel::Write(kvr_addr off, kvr_int32u v)
{
  switch (off) {
    case Off(FLASH_FMA): fma_ = v; break;
    case Off(FLASH_FMD): fmd_ = v; break;
    case Off(FLASH_FCIM): fcim_ = v & (FLASH_FCRIS_PRIS | FLASH_FCRIS_ARIS); break;
    case Off(FLASH_FCMISC): fcris_ &= ~v; break;  // write 1 to clear, raw status too
    case Off(FLASH_FMC):
      if ((v & FLASH_FMC_WRKEY_M) != FLASH_FMC_WRKEY) {
        ++refused_keys;
      } else {
        Command(v & kCommands);
      }
      break;
    default: break;
  }
}

void FlashCtrlModel::Command(kvr_int32u command)
{
  // One command bit at a time; anything else does nothing.
  if (command == 0U || (command & (command - 1U)) != 0U || flash == nullptr) return;
  if (command == FLASH_FMC_COMT) {
    fcris_ |= FLASH_FCRIS_PRIS;  // USER0/USER1 already hold what they commit
    return;
  }
  kvr_addr addr = fma_ & FLASH_FMA_OFFSET_M;
  kvr_int32u len = 4U;
  if (command == FLASH_FMC_WRITE) addr &= ~3U;
  if (command == FLASH_FMC_ERASE) {
    addr &= ~(FLASH_ERASE_UNIT - 1U);
    len = FLASH_ERASE_UNIT;
  }
  if (command == FLASH_FMC_MERASE) {
    addr = 0U;
    len = flash->Size();
  }
  for (kvr_addr a = addr; a < addr + len; a += SYSCTL_FMP_BLOCK / 2U) {
    if (!sysctl_->ProgramAllowed(a)) {
      fcris_ |= FLASH_FCRIS_ARIS;
      return;
    }
  }
  if (command == FLASH_FMC_WRITE) {
    // A word that was not erased reads back what the NOR flash leaves; the driver's
    // read-back finds it.
    (void)flash->Program32(addr, fmd_);
  } else {
    for (kvr_addr a = addr; a < addr + len; a += FLASH_ERASE_UNIT) (void)flash->EraseUnitAt(a);
  }
  fcris_ |= FLASH_FCRIS_PRIS;
  if (on_change != nullptr) on_change(on_change_user, addr, len);
}

}  // namespace host::ti
