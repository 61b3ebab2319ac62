/*
 * Sets up the simulated chip for the USB transport and supplies the functions the transport calls
 * outside the USB layers. The constructor installs a register model, puts a host on its bus and
 * then runs UsbInit; whenever the host polls, Poll collects a finished request. Hook calls land in
 * one shared Hooks record, and the destructor resets the register models globally, so chips must
 * follow each other and not overlap.
 */
#include "usb_fixture.h"

#include <gtest/gtest.h>

#include "host_sim.h"
#include "kvr_mem.h"
#include "reg_otg.h"
#include "reg_usb.h"
#include "usb.h"
#include "usb_board.h"

// The board under test: bcdUSB, bcdDevice, unique ID or fixed serial, PCD settings.
extern const tUsbBoard usbBoard = {KVR_TEST_BCD_USB, KVR_TEST_BCD_DEVICE, KVR_TEST_UID, "00000000050C",
                                   KVR_TEST_ENDPOINTS, KVR_TEST_EP0_MPS, KVR_TEST_PHY};

namespace usb_test {
namespace {
host::stm32::UsbFsRegs *fs_model;
// Moves on by one at each TimerGet, so a loop waiting for a timeout ends without real time
// passing.
kvr_int32u fake_now;
}  // namespace

Hooks &hooks()
{
  static Hooks h;
  return h;
}

UsbChip::UsbChip(kvr_int32u uid0, kvr_int32u uid1, kvr_int32u uid2, kvr_int32u backdoor_extension)
    : uid_{uid0, uid1, uid2}
{
  // Must come before UsbInit, which reads the extension, may raise it and already reports
  // connections; clearing later would lose those records.
  hooks() = Hooks{};
  hooks().backdoor_extension = backdoor_extension;
  if (KVR_TEST_UID != 0U) {
    host::MapMemory(KVR_TEST_UID, sizeof(uid_), reinterpret_cast<kvr_int8u *>(uid_), "unique ID");
  }
#if KVR_TEST_OTG
  bus_ = &host::stm32::InstallOtgFsRegs(KVR_TEST_FAMILY_ENDPOINTS);
#else
  fs_model = &host::stm32::InstallUsbFsRegs();
  bus_ = fs_model;
#endif
  host_ = std::make_unique<host::UsbHost>(*bus_, [this] { Poll(); });
  UsbInit();
}

UsbChip::~UsbChip()
{
  host::stm32::ResetUsbFsRegs();
  host::stm32::ResetOtgFsRegs();
  fs_model = nullptr;
  if (KVR_TEST_UID != 0U) host::Unmap(KVR_TEST_UID);
}

void UsbChip::Poll()
{
  static kvr_int8u data[64];
  kvr_int8u len = 0U;
  if (UsbReceivePacket(data, &len) == KVR_TRUE) requests_.emplace_back(data, data + len);
}

void UsbChip::Enumerate()
{
  const host::UsbEnumeration e = host_->Enumerate(5U);
  ASSERT_TRUE(e.ok) << e.error;
}

}  // namespace usb_test

// ---- what the transport calls besides the USB layers ----
void UsbConnectHook(kvr_bool connect)
{
  usb_test::hooks().connect.push_back(connect == KVR_TRUE);
  // On OTG builds fs_model stays null, so the call is only recorded.
  if (usb_test::fs_model != nullptr) usb_test::fs_model->pullup = (connect == KVR_TRUE);
}
void UsbEnterLowPowerModeHook(void) { usb_test::hooks().suspends++; }
void UsbLeaveLowPowerModeHook(void) { usb_test::hooks().resumes++; }
void BackDoorSetExtension(kvr_int32u extension_ms) { usb_test::hooks().backdoor_extension = extension_ms; }
kvr_int32u BackDoorGetExtension(void) { return usb_test::hooks().backdoor_extension; }
void CopService(void) {}
kvr_int32u TimerGet(void) { return usb_test::fake_now++; }
uint32_t HAL_GetTick(void) { return TimerGet(); }
void CpuMemCopy(kvr_addr dest, kvr_addr src, kvr_int16u len)
{
  for (kvr_int16u i = 0U; i < len; i++) MemWrite8(dest + i, MemRead8(src + i));
}
