// A USB bootloader on the board runner for the --usb tests: the real core, the family's
// STM32 port and USB transport, the boards' USB device glue and PCD driver, on a simulated
// chip with the controller's register model (KVR_TEST_* from the build). The board's own
// start-up (clock tree, pins) is not part of it: only USB connects it to a host.
#include "boot.h"
#include "host_sim.h"
#include "kvr_mem.h"
#include "nor_flash.h"
#include "reg_otg.h"
#include "reg_usb.h"
#include "runner.h"
#include "stm32_sim.h"
#include "usb.h"
#include "usb_board.h"

extern const tUsbBoard usbBoard = {KVR_TEST_BCD_USB, KVR_TEST_BCD_DEVICE, KVR_TEST_UID, "00000000050C",
                                   KVR_TEST_ENDPOINTS, KVR_TEST_EP0_MPS, KVR_TEST_PHY};

namespace {
// Live for the whole process: the memory map they register with outlives every static.
host::NorFlash *flash;
kvr_int8u *ram;
kvr_int32u uid[3] = {0x00112233U, 0x44556677U, 0x8899AABBU};
host::stm32::UsbFsRegs *fs_model;
host::UsbBus *bus;

bool SetUp(const runner::Options &opt, runner::PtyLink *link, std::string *error)
{
  if (link != nullptr || !opt.can.empty() || !opt.tap.empty() || !opt.sd.empty() || opt.has_shared_param) {
    *error = "this board serves --flash, --usb and --cut-after only";
    return false;
  }
  host::SetCoreClockHz(BOOT_CPU_SYSTEM_SPEED_KHZ * 1000U);
  flash = new host::NorFlash(host::stm32::ChipFlash(BOOT_NVM_SIZE_KB), "flash");
  if (!opt.flash.empty() && !flash->AttachFile(opt.flash, error)) return false;
  if (opt.has_cut) flash->CutAfter(opt.cut_after);
  host::stm32::Install(flash, BOOT_NVM_SIZE_KB);
  ram = new kvr_int8u[0x10000];
  host::MapMemory(0x20000000U, 0x10000U, ram, "ram");
  // The unique ID lies in the chip's system memory words where the chip model maps them.
  if (KVR_TEST_UID != 0U && host::Translate(KVR_TEST_UID, sizeof uid) == nullptr) {
    host::MapMemory(KVR_TEST_UID, sizeof uid, reinterpret_cast<kvr_int8u *>(uid), "unique ID");
  }
  for (kvr_int32u i = 0; KVR_TEST_UID != 0U && i < 3U; i++) MemWrite32(KVR_TEST_UID + 4U * i, uid[i]);
#if KVR_TEST_OTG
  bus = &host::stm32::InstallOtgFsRegs(KVR_TEST_FAMILY_ENDPOINTS);
#else
  fs_model = &host::stm32::InstallUsbFsRegs();
  bus = fs_model;
#endif
  return true;
}

int Main()
{
  BootInit();
  for (;;) BootTask();
}
}  // namespace

// The board hooks of USB: the D+ pull-up of the full-speed device boards is the board's.
void UsbConnectHook(kvr_bool connect)
{
  std::lock_guard<std::recursive_mutex> lock(host::UsbModelLock());
  if (fs_model != nullptr) fs_model->pullup = (connect == KVR_TRUE);
}
void UsbEnterLowPowerModeHook(void) {}
void UsbLeaveLowPowerModeHook(void) {}

int main(int argc, char **argv)
{
  runner::Board board{KVR_TEST_BOARD_NAME, "  --usb LINK            XCP over USB (the only link of this board)\n", SetUp, Main,
                      [] { return bus; }};
  return runner::Run(board, argc, argv);
}
