// The simulated EK-LM3S6965 for kavimor_ek_lm3s6965_host: 256 KB of flash in 1 KB erase
// units, UART0 on the runner's pseudo-terminal, the select button on PF1, an SD card on
// SSI0 with its select on PD0, the Ethernet controller (on a TAP device with --tap), and
// the shared parameter buffer as a user program left it.
#include "nor_flash.h"
#include "reg_ethernet.h"
#include "runner.h"
#include "shared_params.h"
#include "tap_link.h"
#include "ti_host.h"

int BoardMain(void);

namespace {

// Live for the whole process and never destroyed: the memory map they register with
// outlives no static of its own.
host::NorFlash *flash;
host::SdCardModel *card;
host::TapLink *tap;

bool SetUp(const runner::Options &opt, runner::PtyLink *link, std::string *error)
{
  if (!opt.can.empty()) {
    *error = "this board has no CAN controller";
    return false;
  }
  host::ti::ResetPeripherals();
  host::ti::EthernetModel &eth = host::ti::Chip().eth;
  if (!opt.tap.empty()) {
    tap = new host::TapLink();
    if (!tap->Open(opt.tap, error)) return false;
    eth.source = [](host::ti::EthernetModel::Frame *f) { return tap->Read(f); };
    eth.sink = [](const host::ti::EthernetModel::Frame &f) { tap->Write(f); };
  }
  if (opt.has_shared_param) {
    SharedParamsInit();
    (void)SharedParamsWriteByIndex(0U, static_cast<std::uint8_t>(opt.shared_param));
  }
  flash = new host::NorFlash(host::NorFlash::Geometry{0x00000000U, host::NorFlash::Uniform(256U, 0x400U), 4U, 0xFFU},
                             "flash");
  if (!opt.flash.empty() && !flash->AttachFile(opt.flash, error)) return false;
  if (opt.has_cut) flash->CutAfter(opt.cut_after);
  host::ti::SetFlash(flash);

  if (link != nullptr) {
    host::ti::UartModel &uart = host::ti::Uart0();
    uart.poll = [link, &uart]() {
      for (int c = link->Read(); c >= 0; c = link->Read()) uart.rx.push_back(static_cast<kvr_int8u>(c));
    };
    uart.sink = [link](kvr_int8u c) { link->Write(c); };
  }

  // Select button PF1, active low.
  host::ti::Gpio().input[5] = static_cast<kvr_int8u>(opt.button_pressed ? 0xFDU : 0xFFU);

  if (!opt.sd.empty()) {
    card = host::SdCardModel::Open(opt.sd, error).release();
    if (card == nullptr) return false;
    host::ti::Ssi0().card = card;
  }
  return true;
}

}  // namespace

int main(int argc, char **argv)
{
  const runner::Board board{"kavimor_ek_lm3s6965",
                            "  --tap NAME            the Ethernet controller's frames on the existing TAP device NAME\n"
                            "  --shared-param N      shared parameter 0 as the user program left it (1: start the\n"
                            "                        network at once)\n",
                            SetUp, [] { return BoardMain(); }, nullptr};
  return runner::Run(board, argc, argv);
}
