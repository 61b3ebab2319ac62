// The EK-LM3S6965 in the emulator: 256 KB of flash in 1 KB erase units, 64 KB of RAM, the
// TI register models of Host/ti with UART0 on the run's pseudo-terminal, the select button
// on PF1, the SD card on SSI0 and the user LED on PF0 recorded.
#include <unicorn/unicorn.h>

#include <cstdio>

#include "board.h"
#include "runner.h"
#include "sd_card_model.h"
#include "ti_chip.h"

namespace emu {
namespace {

// Index into the GPIO model's per-port arrays, with port A as 0.
constexpr int kPortF = 5;
constexpr kvr_int8u kSelectButton = 1U << 1;  // PF1, low when pressed
constexpr kvr_int8u kLed = 1U << 0;           // PF0

// One run's chip. The factory attaches the card and opens the trace before calling Wire, which
// connects the models to the link, the trace and the core's hooks. The models hold plain pointers
// to the card and the flash, so both must outlive them.
class Lm3s6965Chip : public Chip {
 public:
  Lm3s6965Chip(const Options &opt, host::NorFlash &flash, runner::PtyLink *link, const CoreHooks &hooks)
      : opt_(opt), link_(link), hooks_(hooks)
  {
    p_ = std::make_unique<host::ti::Lm3sPeripherals>();
    p_->flash_ctrl.flash = &flash;
  }
  bool AttachCard(std::string *error)
  {
    if (opt_.sd.empty()) return true;
    card_ = host::SdCardModel::Open(opt_.sd, error);
    // The model only borrows the card; card_ owns it, which lets the card outlast a SystemReset
    // that replaces the models.
    p_->ssi0.card = card_.get();
    return card_ != nullptr;
  }
  bool OpenTrace(std::string *error)
  {
    // No trace asked for counts as success. The file has to be open before Wire, which installs
    // the UART trace callbacks only when trace_ is set.
    if (opt_.trace_uart.empty()) return true;
    trace_ = std::fopen(opt_.trace_uart.c_str(), "w");
    if (trace_ == nullptr) *error = "cannot write " + opt_.trace_uart;
    return trace_ != nullptr;
  }
  ~Lm3s6965Chip() override
  {
    if (trace_ != nullptr) std::fclose(trace_);
  }

  std::vector<host::DeviceMapping> Devices() override { return p_->Devices(); }
  kvr_int32u ClockHz() override { return p_->sysctl.ClockHz(); }
  std::string CheckAccess(const host::Device *device) override
  {
    return p_->Clocked(device) ? "" : "access to a peripheral whose clock is off (RCGC)";
  }

  void SystemReset() override
  {
    // Registers back to reset values; what lives in flash (USER0/1, protection) and the
    // outside world (line, card, button) stays.
    auto *flash = p_->flash_ctrl.flash;
    // The old set lives until the end of this function so its surviving state can be moved over.
    // Pointers into it are dead afterwards and must be fetched again through Devices.
    auto old = std::move(p_);
    p_ = std::make_unique<host::ti::Lm3sPeripherals>();
    p_->flash_ctrl.flash = flash;
    p_->sysctl = old->sysctl;
    // The copied callback is dropped first, so the reset below cannot report a clock change to the
    // core while the models are half built; Wire installs it again.
    p_->sysctl.on_clock = nullptr;
    p_->sysctl.SystemReset();  // the reset cause gains SW; USER0/1 and protection stay
    // Characters that had arrived but were not yet read survive the reset.
    p_->uart0.rx = std::move(old->uart0.rx);
    p_->ssi0.card = old->ssi0.card;
    Wire();
  }

  void Poll() override
  {
    if (link_ == nullptr) return;
    // Read gives a negative value when nothing is waiting, so this drains the link; a received
    // 0xFF is 255 and does not end the loop.
    for (int c = link_->Read(); c >= 0; c = link_->Read()) p_->uart0.rx.push_back(static_cast<kvr_int8u>(c));
  }

  // The bootloader leaves UART0 running into the user program, so its FIFO drains.
  void ProgramStarted() override { p_->uart0.FinishTransmission(); }

  std::string Summary() override
  {
    char text[96];
    std::snprintf(text, sizeof text, "LED PF0: %d changes, now %s", led_changes_, led_on_ ? "high" : "low");
    return text;
  }

  // Must run exactly once for each new set of models: it wraps the GPIO write callback, and a
  // second run would wrap its own wrapper.
  void Wire()
  {
    host::ti::Lm3sPeripherals &p = *p_;
    p.sysctl.on_clock = [this](kvr_int32u) {
      if (hooks_.clock_changed) hooks_.clock_changed();
    };
    // This lambda captures nothing and gets the chip through the user pointer, so on_change_user
    // must be set along with it.
    p.flash_ctrl.on_change = [](void *user, kvr_addr addr, kvr_int32u len) {
      auto *self = static_cast<Lm3s6965Chip *>(user);
      if (self->trace_ != nullptr) std::fprintf(self->trace_, "flash %llu %08X %u\n", self->Now(), addr, len);
      if (self->hooks_.flash_changed) self->hooks_.flash_changed(addr, len);
    };
    p.flash_ctrl.on_change_user = this;
    p.uart0.timed = true;
    if (link_ != nullptr) p.uart0.sink = [this](kvr_int8u c) { link_->Write(c); };
    if (trace_ != nullptr) {
      p.uart0.on_read = [this](kvr_int8u c) { std::fprintf(trace_, "rx %llu %02X\n", Now(), c); };
      p.uart0.on_write = [this](kvr_int8u c) { std::fprintf(trace_, "tx %llu %02X\n", Now(), c); };
    }
    // Pressed gives 0xFD, with only PF1 low; released gives 0xFF. The other inputs of the port
    // read high either way.
    p.gpio.input[kPortF] = static_cast<kvr_int8u>(opt_.button_pressed ? ~kSelectButton : 0xFFU);
    // The GPIO model's existing handler is saved and called first, so card selection keeps working
    // beneath the LED recording.
    auto card_select = p.gpio.on_write;
    p.gpio.on_write = [this, card_select](int port, kvr_int8u pins) {
      card_select(port, pins);
      if (port == kPortF && (pins & kLed) != 0U) {
        const bool on = (p_->gpio.output[kPortF] & kLed) != 0U;
        // Writing the same level again is not a change. led_on_ is not cleared by SystemReset, so
        // the count runs on across resets.
        if (on != led_on_) {
          ++led_changes_;
          if (hooks_.record) hooks_.record(on ? "led 1" : "led 0");
        }
        led_on_ = on;
      }
    };
  }

 private:
  // Stamps trace lines with the instruction count, or 0 when the core gave no counter.
  unsigned long long Now() const { return hooks_.cycles ? static_cast<unsigned long long>(hooks_.cycles()) : 0ULL; }

  Options opt_;
  runner::PtyLink *link_;
  CoreHooks hooks_;
  std::unique_ptr<host::ti::Lm3sPeripherals> p_;
  std::unique_ptr<host::SdCardModel> card_;
  std::FILE *trace_ = nullptr;
  int led_changes_ = 0;
  bool led_on_ = false;
};

}  // namespace

std::unique_ptr<Chip> MakeEkLm3s6965(const Options &opt, host::NorFlash &flash, runner::PtyLink *link,
                                     const CoreHooks &hooks, std::string *error)
{
  constexpr const char *kServes = "it serves --flash, --rs232, --sd, --button and --cut-after only";
  if (!opt.can.empty()) {
    *error = std::string("--can: this board has no CAN controller; ") + kServes;
    return nullptr;
  }
  if (!opt.usb.empty()) {
    *error = std::string("--usb: this board has no USB device; ") + kServes;
    return nullptr;
  }
  auto chip = std::make_unique<Lm3s6965Chip>(opt, flash, link, hooks);
  // The card comes first, so a bad card leaves no trace file created. On failure the chip is
  // destroyed and the message is already in error.
  if (!chip->AttachCard(error) || !chip->OpenTrace(error)) return nullptr;
  chip->Wire();
  return chip;
}

}  // namespace emu
