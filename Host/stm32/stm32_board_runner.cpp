// The simulated STM32 board behind every kavimor_<board>_host of an STM32 board, compiled with
// the board's configuration: the chip's whole flash behind its flash controller model, the
// clock and power models, the RAM, GPIO ports A to F with the push-button on its pin, the board's USART
// on the runner's pseudo-terminal, its CAN controller on the UDP CAN channel, and on the SPI
// card boards an SD card model behind the SPI model, selected by the card-select pin (behind
// the SDIO model on the SDIO card boards); on the USB boards the family's USB controller model
// behind the runner's --usb link.
#include <memory>
#include <string>

#include "boot.h"
#include "host_sim.h"
#include "nor_flash.h"
#include "reg_family.h"
#include "reg_gpio.h"
#include "runner.h"
#include "stm32_board.h"
#include "stm32_com.h"
#include "stm32_sim.h"
#if defined(KVR_RUNNER_SD_SPI)
#include "card_slot.h"
#include "sd_spi_stm32.h"
#elif defined(KVR_RUNNER_SD_SDIO)
#include "card_slot.h"
#include "stm32_sdio_regs.h"
#endif
#if defined(KVR_RUNNER_SD_SPI) || defined(KVR_RUNNER_SD_SDIO)
#define KVR_RUNNER_SD 1
#endif
#if (BOOT_COM_USB_ENABLE > 0)
#include "reg_otg.h"
#include "reg_usb.h"
#include "stm32_family.h"
#include "usb_board.h"
#endif

int BoardMain(void);

namespace {

constexpr kvr_int32u kPorts = 6U;  // A to F

// Live for the whole process and never destroyed: the memory map they register with
// outlives no static of its own.
host::NorFlash *flash;
kvr_int8u *ram;
host::stm32::GpioModel *ports[kPorts];
#if (BOOT_COM_CAN_ENABLE > 0)
host::CanUdpLink *can_link;
#endif
#if (BOOT_COM_USB_ENABLE > 0)
host::UsbBus *usb_bus;
kvr_int32u unique_id[3] = {host::stm32::kUniqueIdWords[0], host::stm32::kUniqueIdWords[1],
                           host::stm32::kUniqueIdWords[2]};

// The family's USB controller and the chip's unique ID words the serial number comes from.
// The board's D+ pull-up switch is not modelled: the device shows itself once its controller
// is powered and out of reset.
void InstallUsb()
{
  if (usbBoard.unique_id != 0U && host::Translate(usbBoard.unique_id, sizeof unique_id) == nullptr) {
    host::MapMemory(usbBoard.unique_id, sizeof unique_id, reinterpret_cast<kvr_int8u *>(unique_id), "unique ID");
  }
#if KVR_STM32_USB_OTG
  usb_bus = &host::stm32::InstallOtgFsRegs((KVR_STM32_FAMILY == KVR_STM32_F7) ? 6U : 4U);
#else
  host::stm32::UsbFsRegs &fs = host::stm32::InstallUsbFsRegs();
  fs.pullup = true;
  usb_bus = &fs;
#endif
}
#endif
#if defined(KVR_RUNNER_SD_SPI)
host::stm32::SpiModel *spi;
host::SdCardModel *card;
#elif defined(KVR_RUNNER_SD_SDIO)
host::stm32::SdioModel *sdio;
host::SdCardModel *card;
#endif

host::stm32::GpioModel &PortAt(kvr_addr base) { return *ports[(base - kStm32Gpio.port_a) / 0x400U]; }

unsigned PinOf(uint32_t mask)
{
  unsigned pin = 0U;
  while (((mask >> pin) & 1U) == 0U) ++pin;
  return pin;
}

#if defined(KVR_RUNNER_SD)
// The card of `path`, or none (an empty slot).
bool LoadCard(const std::string &path, std::string *error)
{
  if (path.empty()) return true;
  card = host::SdCardModel::Open(path, error).release();
  return card != nullptr;
}
#endif

#if defined(KVR_RUNNER_SD_SDIO)
// The SDIO card host with the card of `path` in SD mode behind it.
bool InstallCardInterface(const std::string &path, std::string *error)
{
  if (!LoadCard(path, error)) return false;
  sdio = new host::stm32::SdioModel(card);
  host::stm32::ClockSdioFrom(*sdio, host::stm32::Rcc(), BOOT_CPU_XTAL_SPEED_KHZ * 1000U);
  host::MapDevices({{::stm32::SDIO_BASE, 0x400U, sdio, "SDIO"}});
  return true;
}
#endif

#if defined(KVR_RUNNER_SD_SPI)
// The card interface's SPI, with the card of `path` on it (none: an empty slot, the data
// line reads high).
bool InstallCardInterface(const std::string &path, std::string *error)
{
  if (!LoadCard(path, error)) return false;
  const bool fifo = !KVR_STM32_USART_SR_LAYOUT;  // the families with the newer USART have the newer SPI
  spi = new host::stm32::SpiModel(fifo);
  const kvr_addr base = sdSpiBoard.spi;
  host::MapDeviceSized(
      base, 0x400U, [base](kvr_addr a, unsigned size) { return spi->Read(a - base, size); },
      [base](kvr_addr a, kvr_int32u v, unsigned size) { spi->Write(a - base, v, size); }, "SPI");
  host::stm32::ConnectSpiCard(*spi, card, PortAt(sdSpiBoard.select.port), PinOf(sdSpiBoard.select.init.Pin));
  return true;
}
#endif

bool SetUp(const runner::Options &opt, runner::PtyLink *link, std::string *error)
{
  const bool can_refused = (BOOT_COM_CAN_ENABLE == 0) && !opt.can.empty();
#if defined(KVR_RUNNER_SD)
  const bool sd_refused = false;
#else
  const bool sd_refused = !opt.sd.empty();
#endif
  const bool rs232_refused = (BOOT_COM_RS232_ENABLE == 0) && (link != nullptr);
  if (rs232_refused || can_refused || sd_refused || !opt.tap.empty() || opt.has_shared_param) {
    *error = "this board serves --flash";
    if (BOOT_COM_RS232_ENABLE > 0) *error += ", --rs232";
    if (BOOT_COM_CAN_ENABLE > 0) *error += ", --can";
    if (BOOT_COM_USB_ENABLE > 0) *error += ", --usb";
#if defined(KVR_RUNNER_SD)
    *error += ", --sd";
#endif
    *error += ", --button and --cut-after only";
    return false;
  }
  host::SetCoreClockHz(BOOT_CPU_SYSTEM_SPEED_KHZ * 1000U);
  flash = new host::NorFlash(host::stm32::ChipFlash(BOOT_NVM_SIZE_KB), "flash");
  if (!opt.flash.empty() && !flash->AttachFile(opt.flash, error)) return false;
  if (opt.has_cut) flash->CutAfter(opt.cut_after);
  host::stm32::Install(flash, BOOT_NVM_SIZE_KB);
  // The chip's RAM, where the F0 port copies the user program's vector table.
  ram = new kvr_int8u[KVR_RUNNER_RAM_SIZE]();
  host::MapMemory(0x20000000U, KVR_RUNNER_RAM_SIZE, ram, "RAM");

  for (kvr_int32u n = 0U; n < kPorts; ++n) {
    ports[n] = new host::stm32::GpioModel(kStm32Gpio, n);
    host::MapDevices({{kStm32Gpio.port_a + 0x400U * n, 0x400U, ports[n], "GPIO"}});
  }
  // The push-button drives the level that keeps the bootloader while pressed.
  const bool stay_high = boardButton.stay_when_high == KVR_TRUE;
  PortAt(boardButton.pin.port).outside[PinOf(boardButton.pin.pin)] = (opt.button_pressed == stay_high) ? 1 : 0;

#if (BOOT_COM_RS232_ENABLE > 0)
  host::stm32::UsartRegs &usart =
      host::stm32::InstallFamilyUsart(stm32UsartPort.usart_base[BOOT_COM_RS232_CHANNEL_INDEX]);
  if (link != nullptr) {
    usart.line_in = [link]() { return link->Read(); };
    usart.line_out = [link](kvr_int8u c) { link->Write(c); };
  }
#endif
#if (BOOT_COM_USB_ENABLE > 0)
  InstallUsb();
#endif
#if (BOOT_COM_CAN_ENABLE > 0)
  const kvr_addr can_base = stm32CanPort.can_base[BOOT_COM_CAN_CHANNEL_INDEX];
  host::stm32::InstallFamilyBxCan(can_base);
  if (!opt.can.empty()) {
    can_link = new host::CanUdpLink();
    if (!can_link->Open(opt.can, error)) return false;
    host::stm32::ConnectBxCan(can_base, can_link);
  }
#endif
#if defined(KVR_RUNNER_SD)
  if (!InstallCardInterface(opt.sd, error)) return false;
#endif
  return true;
}

}  // namespace

int main(int argc, char **argv)
{
#if (BOOT_COM_USB_ENABLE > 0)
  const runner::Board board{KVR_RUNNER_BOARD_NAME, "", SetUp, [] { return BoardMain(); }, [] { return usb_bus; }};
#else
  const runner::Board board{KVR_RUNNER_BOARD_NAME, "", SetUp, [] { return BoardMain(); }, nullptr};
#endif
  return runner::Run(board, argc, argv);
}
