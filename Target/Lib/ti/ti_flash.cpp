/* Flash controller on the chip: one command at a time, written last, polled until the
 * command bit clears; an access violation (protected block) is the failure. */
#include "ti_flash.h"
#include "ti_hw.h"

using namespace ti;

namespace {
kvr_int32s RunCommand(kvr_int32u command)
{
  SetReg(FLASH_FMC, FLASH_FMC_WRKEY | command);
  while ((Reg(FLASH_FMC) & command) != 0U)
  {
  }
  return ((Reg(FLASH_FCRIS) & FLASH_FCRIS_ARIS) != 0U) ? -1 : 0;
}
} /* namespace */

kvr_int32s FlashProgram(const kvr_int32u *data, kvr_addr address, kvr_int32u count)
{
  if (((address & 3U) != 0U) || ((count & 3U) != 0U))
  {
    return -1;
  }
  SetReg(FLASH_FCMISC, FLASH_FCRIS_PRIS | FLASH_FCRIS_ARIS);
  for (kvr_int32u done = 0U; done < count; done += 4U)
  {
    SetReg(FLASH_FMA, address + done);
    SetReg(FLASH_FMD, data[done / 4U]);
    if (RunCommand(FLASH_FMC_WRITE) != 0)
    {
      return -1;
    }
  }
  return 0;
}

kvr_int32s FlashClear(kvr_addr address)
{
  if ((address & (FLASH_ERASE_UNIT - 1U)) != 0U)
  {
    return -1;
  }
  SetReg(FLASH_FCMISC, FLASH_FCRIS_PRIS | FLASH_FCRIS_ARIS);
  SetReg(FLASH_FMA, address);
  return RunCommand(FLASH_FMC_ERASE);
}

kvr_int32s FlashUserGet(kvr_int32u *user0, kvr_int32u *user1)
{
  *user0 = Reg(SYSCTL_USER0);
  *user1 = Reg(SYSCTL_USER1);
  return 0;
}
