// The STM32 boards in the emulator: the register models of Host/stm32 (flash controller with
// the chip's flash behind it, RCC, PWR, GPIO ports A to F, the board's USART on the run's
// pseudo-terminal, the bxCAN controllers with the bootloader's on the run's UDP CAN channel,
// the family's USB controller with the host on --usb) chosen by the board's family at run
// time, with the push-button on its pin and the SD card slot (--sd) on the board's SPI or
// SDIO. The emulated clock is the board's system clock.
#include <unicorn/unicorn.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>

#include "board.h"
#include "../stm32/reg_flash.h"
#include "../stm32/reg_gpio.h"
#include "card_slot.h"
#include "reg_rcc.h"
#include "reg_spi.h"
#include "reg_usart.h"
#include "runner.h"
#include "stm32_can.h"
#include "stm32_family.h"
#include "stm32_flash_regs.h"
#include "stm32_hal_can.h"
#include "stm32_pwr_regs.h"
#include "stm32_sdio_regs.h"
#include "stm32_sim.h"
#include "stm32_syscfg_regs.h"
#include "stm32_usb.h"

namespace emu {
namespace {

namespace s = ::stm32;

// The board's SD card slot: on an SPI with a card-select pin (low = selected), or behind the
// SDIO card host.
struct Stm32CardSlot {
  enum Bus : kvr_int8u { kNone, kSpi, kSdio } bus = kNone;
  kvr_addr spi = 0U;
  kvr_int32u select_port = 0U;  // 0 = A
  unsigned select_pin = 0U;
};

// A USB board's device and how its D+ pull-up shows it to the host: a switch on a pin that
// attaches while driven low, or a fixed pull-up that the pin detaches by driving D+ low
// (FS controller only: the OTG core switches its own).
struct UsbFacts {
  bool on = false;
  kvr_int32u port = 0U;  // 0 = A
  unsigned pin = 0U;
  bool switch_low_attaches = false;
};

// What a board adds to its family: the facts its bootloader is built with.
struct Stm32Facts {
  const char *name;
  kvr_int32u family;       // KVR_STM32_*
  kvr_int32u flash_kb;
  kvr_int32u clock_hz;     // the system clock the bootloader sets up
  kvr_addr usart;          // the bootloader's USART (0: none)
  kvr_int32u button_port;  // 0 = A
  unsigned button_pin;
  bool stay_when_high;     // the level that keeps the bootloader
  bool can;                // bxCAN controllers: CAN1, and CAN2 with 28 filter banks
  kvr_int32u can_banks = s::CAN_FILTER_BANKS_SINGLE;
  Stm32CardSlot card{};                 // where --sd puts the card (an empty slot without it)
  kvr_addr can_controller = CAN1_BASE;  // the bootloader's CAN controller
  kvr_int32u hse_hz = 0U;               // the crystal, for the clocks derived from the PLL (SDIO)
  UsbFacts usb = {};                    // the USB device (none: off)
};

constexpr kvr_addr kUsart2 = 0x40004400U, kUsart3 = 0x40004800U, kUsart6 = 0x40011400U;
constexpr kvr_addr kSpi2 = 0x40003800U, kSpi3 = 0x40003C00U;
constexpr kvr_int32u kPortA = 0U, kPortB = 1U, kPortC = 2U, kPortD = 3U, kPortF = 5U;
constexpr kvr_addr kSram = 0x20000000U;
constexpr kvr_addr kApb1 = 0x40000000U, kApb2 = 0x40010000U;
constexpr Stm32CardSlot kSdio{Stm32CardSlot::kSdio};
constexpr kvr_addr kNoUsart = 0U;
constexpr UsbFacts kOtg = {true};
constexpr bool kSwitch = true, kFixed = false;

const Stm32Facts kFacts[] = {
    {"stm32f091", KVR_STM32_F0, 256U, 48000000U, kUsart2, kPortC, 13U, false, true},
    {"stm32f051", KVR_STM32_F0, 64U, 48000000U, kUsart2, kPortA, 0U, true, false},
    {"nucleo_stm32f103rb", KVR_STM32_F1, 128U, 72000000U, kUsart2, kPortC, 13U, false, false},
    {"olimex_stm32p103", KVR_STM32_F1, 128U, 72000000U, kUsart2, kPortA, 0U, true, true, s::CAN_FILTER_BANKS_SINGLE,
     {Stm32CardSlot::kSpi, kSpi2, kPortB, 12U}},
    {"stm32f207", KVR_STM32_F2, 512U, 120000000U, kUsart3, kPortC, 13U, false, true, s::CAN_FILTER_BANKS_DUAL,
     {Stm32CardSlot::kSpi, kSpi3, kPortD, 2U}},
    {"stm32l476", KVR_STM32_L4, 1024U, 80000000U, kUsart2, kPortC, 13U, false, true},
    {"stm32g071", KVR_STM32_G0, 128U, 64000000U, kUsart2, kPortC, 13U, false, false},
    {"olimex_stm32e407", KVR_STM32_F4, 1024U, 168000000U, kUsart6, kPortA, 0U, true, true, s::CAN_FILTER_BANKS_DUAL,
     kSdio, CAN2_BASE, 12000000U},
    // No bootloader of its own and no push-button (PA0 is left alone): its program runs alone.
    {"nucleo_stm32f303k8", KVR_STM32_F3, 64U, 64000000U, kUsart2, kPortA, 0U, false, true},
    // The USB boards.
    {"olimex_stm32p405", KVR_STM32_F4, 1024U, 168000000U, kUsart2, kPortA, 0U, true, true, s::CAN_FILTER_BANKS_DUAL,
     {Stm32CardSlot::kSpi, kSpi2, kPortB, 12U}, CAN1_BASE, 0U, kOtg},
    {"olimexino_stm32", KVR_STM32_F1, 128U, 72000000U, kNoUsart, kPortC, 9U, false, false, s::CAN_FILTER_BANKS_SINGLE,
     {Stm32CardSlot::kSpi, kSpi2, kPortD, 2U}, CAN1_BASE, 0U, {true, kPortC, 12U, kSwitch}},
    {"stm32f746", KVR_STM32_F7, 1024U, 216000000U, kUsart3, kPortC, 13U, true, true, s::CAN_FILTER_BANKS_DUAL, {},
     CAN1_BASE, 0U, kOtg},
    {"stm32f303", KVR_STM32_F3, 256U, 72000000U, kNoUsart, kPortA, 0U, true, false, s::CAN_FILTER_BANKS_SINGLE, {},
     CAN1_BASE, 0U, {true, kPortA, 12U, kFixed}},
    {"olimex_stm32h103", KVR_STM32_F1, 128U, 72000000U, kNoUsart, kPortA, 0U, false, false, s::CAN_FILTER_BANKS_SINGLE,
     {}, CAN1_BASE, 0U, {true, kPortC, 11U, kSwitch}},
};

// The user LED of each board, the one its demo program blinks: recorded with --record. The LED
// and its resistor hold the pin at the unlit level while nothing drives it (after a port reset).
struct Stm32Led {
  const char *name;
  kvr_int32u port;  // 0 = A
  unsigned pin;
  bool lit_high = true;
};

constexpr bool kLitLow = false;
const Stm32Led kLeds[] = {
    {"stm32f091", kPortA, 5U},          {"stm32f051", kPortC, 9U},         {"nucleo_stm32f103rb", kPortA, 5U},
    {"olimex_stm32p103", kPortC, 12U, kLitLow},  {"stm32f207", kPortF, 8U}, {"stm32l476", kPortA, 5U},
    {"nucleo_stm32f303k8", kPortB, 3U}, {"stm32g071", kPortA, 5U},         {"olimex_stm32e407", kPortC, 13U, kLitLow},
    {"olimex_stm32p405", kPortC, 12U, kLitLow},  {"olimexino_stm32", kPortA, 5U}, {"stm32f746", kPortB, 7U},
    {"olimex_stm32h103", kPortC, 12U, kLitLow},
};

const Stm32Led *LedOf(const std::string &name)
{
  for (const Stm32Led &l : kLeds) {
    if (name == l.name) return &l;
  }
  return nullptr;
}

const Stm32Facts &FactsOf(const std::string &name)
{
  for (const Stm32Facts &f : kFacts) {
    if (name == f.name) return f;
  }
  return kFacts[0];
}

const s::tGpioLayout &GpioOf(kvr_int32u family)
{
  switch (family) {
    case KVR_STM32_F0: return s::GPIO_F0;
    case KVR_STM32_F1: return s::GPIO_F1;
    case KVR_STM32_F3: return s::GPIO_F3;
    case KVR_STM32_G0: return s::GPIO_G0;
    case KVR_STM32_L4: return s::GPIO_L4;
    default: return s::GPIO_F2F4F7;
  }
}

kvr_addr FlashSizeWordOf(kvr_int32u family)
{
  switch (family) {
    case KVR_STM32_F0:
    case KVR_STM32_F3: return s::FLASHSIZE_BASE_F0F3;
    case KVR_STM32_F1: return s::FLASHSIZE_BASE_F1;
    case KVR_STM32_F2:
    case KVR_STM32_F4: return s::FLASHSIZE_BASE_F2F4;
    case KVR_STM32_F7: return s::FLASHSIZE_BASE_F7;
    default: return s::FLASHSIZE_BASE_G0L4;
  }
}

kvr_addr UniqueIdOf(kvr_int32u family)
{
  switch (family) {
    case KVR_STM32_F0:
    case KVR_STM32_F3: return s::UID_BASE_F0F3;
    case KVR_STM32_F1: return s::UID_BASE_F1;
    case KVR_STM32_F2:
    case KVR_STM32_F4: return s::UID_BASE_F2F4;
    case KVR_STM32_F7: return s::UID_BASE_F7;
    default: return s::UID_BASE_G0L4;
  }
}

bool OldUsart(kvr_int32u family)
{
  return family == KVR_STM32_F1 || family == KVR_STM32_F2 || family == KVR_STM32_F4;
}

// The system memory page that holds the flash size word and the unique ID (read only, the
// rest reads 0).
struct SystemWords : host::Device {
  kvr_addr word = 0U;  // offset of the 16-bit size in the page
  kvr_int32u size_kb = 0U;
  kvr_addr uid = 0U;   // offset of the unique ID's three words in the page
  kvr_int32u Read(kvr_addr offset) override
  {
    if (offset >= uid && offset - uid < sizeof host::stm32::kUniqueIdWords) {
      return host::stm32::kUniqueIdWords[(offset - uid) / 4U];
    }
    return (offset == (word & ~3U)) ? (size_kb << (8U * (word & 3U))) : 0U;
  }
  void Write(kvr_addr, kvr_int32u) override {}
};

// SYSCFG's first register (F0 CFGR1, L4 MEMRMP): kept, so the ports read back what they set.
struct Syscfg : host::Device {
  kvr_int32u first = 0U;
  kvr_int32u Read(kvr_addr offset) override { return offset == 0U ? first : 0U; }
  void Write(kvr_addr offset, kvr_int32u value) override
  {
    if (offset == 0U) first = value;
  }
};

class Stm32Chip : public Chip {
 public:
  Stm32Chip(const Stm32Facts &facts, const Options &opt, host::NorFlash &flash, runner::PtyLink *link,
            const CoreHooks &hooks, std::unique_ptr<host::SdCardModel> card)
      : facts_(facts), opt_(opt), flash_(flash), link_(link), hooks_(hooks), card_(std::move(card))
  {
    Build();
  }

  std::vector<host::DeviceMapping> Devices() override
  {
    std::vector<host::DeviceMapping> d;
    d.push_back({fc_->Base(), 0x400U, &flash_regs_, "FLASH"});
    d.push_back({rcc_->layout.base, 0x400U, rcc_.get(), "RCC"});
    d.push_back({s::PWR_BASE, 0x400U, pwr_.get(), "PWR"});
    d.push_back({s::SYSCFG_BASE_LOW, 0x400U, &syscfg_, "SYSCFG"});
    d.push_back({FlashSizeWordOf(facts_.family) & ~0xFFFU, 0x1000U, &system_words_, "system memory"});
    for (kvr_int32u n = 0U; n < ports_.size(); ++n) d.push_back({gpio_base_ + 0x400U * n, 0x400U, ports_[n].get(), "GPIO"});
    if (facts_.usart != kNoUsart) d.push_back({facts_.usart, 0x400U, &usart_, "USART"});
    if (facts_.can) can_.AddDevices(&d);
    if (facts_.card.bus == Stm32CardSlot::kSpi) d.push_back({facts_.card.spi, 0x400U, &spi_, "SPI"});
    if (facts_.card.bus == Stm32CardSlot::kSdio) d.push_back({s::SDIO_BASE, 0x400U, &sdio_, "SDIO"});
    if (usb_) usb_->AddDevices(&d);
    return d;
  }

  kvr_int32u ClockHz() override { return facts_.clock_hz; }

  // F0 (no VTOR): its bootloader puts the program's table into RAM and maps RAM at 0.
  kvr_addr AddressZero(kvr_addr flash_base) override
  {
    const bool sram = (syscfg_.first & s::SYSCFG_CFGR1_MEM_MODE) == s::SYSCFG_CFGR1_MEM_MODE_SRAM;
    return (facts_.family == KVR_STM32_F0 && sram) ? kSram : flash_base;
  }

  std::string Summary() override
  {
    if (led_ == nullptr) return "";
    char text[96];
    std::snprintf(text, sizeof text, "LED P%c%u: %d changes, now %s", 'A' + static_cast<int>(led_->port), led_->pin,
                  led_changes_, led_level_ ? "high" : "low");
    return text;
  }

  bool FlashTakesStores() const override { return true; }
  void FlashStore(kvr_addr addr, kvr_int32u value, unsigned size) override
  {
    const std::size_t before = fc_->ops.size();
    fc_->ArrayWrite(addr, value, size);
    Notify(before);
  }

  void SystemReset() override
  {
    // Registers back to reset values in place (the bus keeps pointing at the same models);
    // the flash contents, the line and the button stay.
    fc_->Reset();
    rcc_->Reset();
    *pwr_ = host::stm32::PwrModel(facts_.family);
    for (kvr_int32u n = 0U; n < ports_.size(); ++n) ResetPort(n);
    for (kvr_addr base : {s::SYSCFG_BASE_LOW, facts_.usart, CAN1_BASE, CAN2_BASE, CardResetBase()}) ResetModelAt(base);
    if (usb_) usb_->Reset();
  }

  // Misuse of the card interface the chip or the card would not survive ends the run.
  std::string Misuse() override
  {
    if (!spi_.faults.empty()) return "SPI: " + spi_.faults.front();
    if (!sdio_.faults.empty()) return "SDIO: " + sdio_.faults.front();
    return "";
  }

  // What the run's options ask of the CAN controller and the trace; false with a message.
  bool Attach(std::string *error)
  {
    if (!opt_.can.empty()) {
      if (!facts_.can) {
        *error = std::string("--can: this board has no CAN controller; it serves ") + Serves(facts_) + " only";
        return false;
      }
      if (!can_.Open(opt_.can, error)) return false;
    }
    if (opt_.trace_uart.empty()) return true;
    trace_ = std::fopen(opt_.trace_uart.c_str(), "w");
    if (trace_ == nullptr) {
      *error = "cannot write " + opt_.trace_uart;
      return false;
    }
    can_.Trace(trace_, hooks_.cycles);
    return true;
  }
  ~Stm32Chip() override
  {
    if (trace_ != nullptr) std::fclose(trace_);
  }

  // The options a board serves, for refusals.
  static std::string Serves(const Stm32Facts &f)
  {
    return std::string("--flash, ") + (f.usart != kNoUsart ? "--rs232, " : "") + (f.can ? "--can, " : "") +
           (f.card.bus != Stm32CardSlot::kNone ? "--sd, " : "") + (f.usb.on ? "--usb, " : "") +
           "--button and --cut-after";
  }

  void Poll() override
  {
    if (usb_) usb_->Poll();
  }

  // With --usb: the host on the controller's bus.
  bool ConnectUsb(std::string *error) { return usb_->Connect(opt_, hooks_.emulated_ns, error); }

 private:
  // The flash controller's registers: an erase they start changes the array.
  struct FlashRegs : host::Device {
    Stm32Chip *chip = nullptr;
    kvr_int32u Read(kvr_addr offset) override { return chip->fc_->Read(offset); }
    void Write(kvr_addr offset, kvr_int32u value) override
    {
      const std::size_t before = chip->fc_->ops.size();
      chip->fc_->Write(offset, value);
      chip->Notify(before);
    }
  };

  // The APB model at `base` back to its reset values (the line behind a USART stays).
  void ResetModelAt(kvr_addr base)
  {
    if (base == s::SYSCFG_BASE_LOW) syscfg_.first = 0U;
    if (base == facts_.usart) {
      auto rx = std::move(usart_.rx);
      auto in = usart_.line_in;
      auto out = usart_.line_out;
      usart_ = host::stm32::UsartRegs{};
      usart_.layout = OldUsart(facts_.family) ? &s::USART_LAYOUT_SR : &s::USART_LAYOUT_ISR;
      usart_.rx = std::move(rx);
      usart_.line_in = in;
      usart_.line_out = out;
    }
    if (base == CardResetBase() && base != 0U) {
      spi_ = host::stm32::SpiModel(!OldUsart(facts_.family));
      WireCard();  // the card stays in its slot
    }
    if (base == CAN1_BASE || base == CAN2_BASE) can_.Reset(base);
    if (usb_) usb_->ResetAt(base);
  }

  // GPIO port n back to its reset values; the levels outside circuits drive stay.
  void ResetPort(kvr_int32u n)
  {
    const auto outside = ports_[n]->outside;
    ports_[n]->Reset();
    ports_[n]->outside = outside;
    if (led_ != nullptr && led_->port == n) LedShows(ports_[n]->Level(led_->pin));  // its pin is an input again
  }

  // A reset pulse of a peripheral bus (HAL_DeInit, LL_GPIO_DeInit, before the bootloader starts
  // the program). The GPIO ports' reset bits are bit0 + n of the family's port bus. On APB1 and
  // APB2 the peripherals sit in 1 KB slots from the bus's base in the order of their reset
  // bits, so bit n of the bus's reset register resets the model at base + n * 0x400.
  void BusReset(kvr_addr rstr, kvr_int32u bits)
  {
    const s::tRccLayout &l = rcc_->layout;
    const s::tGpioLayout &gpio = GpioOf(facts_.family);
    if (rstr == l.rstr[gpio.reset_bus]) {
      for (kvr_int32u n = 0U; n < ports_.size(); ++n) {
        if (((bits >> (gpio.reset_bit0 + n)) & 1U) != 0U) ResetPort(n);
      }
    }
    const bool apb2_second = facts_.family == KVR_STM32_F0 || facts_.family == KVR_STM32_G0;
    const kvr_addr apb2 = l.rstr[apb2_second ? s::RCC_BUS_APB1_GRP2 : s::RCC_BUS_APB2_GRP1];
    const kvr_addr bus = (rstr == l.rstr[s::RCC_BUS_APB1_GRP1]) ? kApb1 : (rstr == apb2) ? kApb2 : 0U;
    if (bus == 0U) return;
    for (unsigned n = 0U; n < 32U; ++n) {
      if (((bits >> n) & 1U) != 0U) ResetModelAt(bus + 0x400U * n);
    }
  }

  void LedShows(bool level)
  {
    if (level == led_level_) return;
    led_level_ = level;
    ++led_changes_;
    if (hooks_.record) hooks_.record(level ? "led 1" : "led 0");
  }

  // The base of the card host model a reset pulse or a system reset returns to its reset state.
  kvr_addr CardResetBase() const
  {
    switch (facts_.card.bus) {
      case Stm32CardSlot::kSpi: return facts_.card.spi;
      case Stm32CardSlot::kSdio: return s::SDIO_BASE;
      default: return 0U;
    }
  }

  // The card host models in their reset state, with the card (if any) behind them.
  void WireCard()
  {
    if (facts_.card.bus == Stm32CardSlot::kSpi) {
      host::stm32::ConnectSpiCard(spi_, card_.get(), *ports_[facts_.card.select_port], facts_.card.select_pin);
    } else if (facts_.card.bus == Stm32CardSlot::kSdio) {
      sdio_ = host::stm32::SdioModel(card_.get());
      host::stm32::ClockSdioFrom(sdio_, *rcc_, facts_.hse_hz);
    }
  }

  // Code translated from flash the controller changed since `before` operations is stale.
  void Notify(std::size_t before)
  {
    for (std::size_t i = before; i < fc_->ops.size(); ++i) {
      const auto &op = fc_->ops[i];
      const kvr_int32u len = op.kind == 'E' ? flash_.Size() - (op.addr - flash_.Base()) : 8U;
      if (hooks_.flash_changed) hooks_.flash_changed(op.addr, len);
      if (trace_ != nullptr) {
        std::fprintf(trace_, "flash %llu %08X %u\n", static_cast<unsigned long long>(hooks_.cycles()), op.addr, len);
      }
    }
    // The controller keeps every operation for tests; a run needs none of them.
    if (fc_->ops.size() > 1024U) fc_->ops.clear();
  }

  void Build()
  {
    fc_ = std::make_unique<host::stm32::FlashController>(flash_, facts_.family, facts_.flash_kb);
    fc_->banks_swapped = [this] { return (syscfg_.first & s::SYSCFG_MEMRMP_FB_MODE) != 0U; };
    rcc_ = std::make_unique<host::stm32::RccModel>(host::stm32::RccLayoutOf(facts_.family));
    rcc_->on_reset = [this](kvr_addr rstr, kvr_int32u bits) { BusReset(rstr, bits); };
    pwr_ = std::make_unique<host::stm32::PwrModel>(facts_.family);
    system_words_.word = FlashSizeWordOf(facts_.family) & 0xFFFU;
    system_words_.size_kb = facts_.flash_kb;
    system_words_.uid = UniqueIdOf(facts_.family) - (FlashSizeWordOf(facts_.family) & ~0xFFFU);
    const s::tGpioLayout &gpio = GpioOf(facts_.family);
    gpio_base_ = gpio.port_a;
    for (kvr_int32u n = 0U; n < ports_.size(); ++n) ports_[n] = std::make_unique<host::stm32::GpioModel>(gpio, n);
    const bool high = opt_.button_pressed == facts_.stay_when_high;
    ports_[facts_.button_port]->outside[facts_.button_pin] = high ? 1 : 0;
    usart_.layout = OldUsart(facts_.family) ? &s::USART_LAYOUT_SR : &s::USART_LAYOUT_ISR;
    if (link_ != nullptr) {
      usart_.line_in = [this]() { return link_->Read(); };
      usart_.line_out = [this](kvr_int8u c) { link_->Write(c); };
    }
    flash_regs_.chip = this;
    led_ = LedOf(facts_.name);
    if (led_ != nullptr) {
      ports_[led_->port]->outside[led_->pin] = led_->lit_high ? 0 : 1;
      led_level_ = ports_[led_->port]->Level(led_->pin);
      ports_[led_->port]->on_change = [this](unsigned pin, bool level) {
        if (pin == led_->pin) LedShows(level);
      };
    }
    WireCard();
    if (facts_.usb.on) {
      const bool otg = facts_.family == KVR_STM32_F4 || facts_.family == KVR_STM32_F7;
      const UsbFacts usb = facts_.usb;
      host::stm32::GpioModel *port = ports_[usb.port].get();
      // The pin drives low as an output: a switch attaches, a fixed pull-up is pulled down.
      auto attached = [port, usb] {
        const bool low = port->KindOf(usb.pin) == host::stm32::GpioModel::Kind::kOutput && !port->Level(usb.pin);
        return low == usb.switch_low_attaches;
      };
      usb_ = std::make_unique<Stm32Usb>(otg ? Stm32UsbKind::kOtg : Stm32UsbKind::kFullSpeed,
                                        facts_.family == KVR_STM32_F7 ? 6U : 4U, attached);
    }
  }

  const Stm32Facts &facts_;
  Options opt_;
  host::NorFlash &flash_;
  runner::PtyLink *link_;
  CoreHooks hooks_;
  std::unique_ptr<host::stm32::FlashController> fc_;
  std::unique_ptr<host::stm32::RccModel> rcc_;
  std::unique_ptr<host::stm32::PwrModel> pwr_;
  FlashRegs flash_regs_;
  Syscfg syscfg_;
  SystemWords system_words_;
  kvr_addr gpio_base_ = 0U;
  std::array<std::unique_ptr<host::stm32::GpioModel>, 6> ports_;  // A to F
  host::stm32::UsartRegs usart_;
  Stm32Can can_{facts_.can_banks, facts_.can_controller};
  std::FILE *trace_ = nullptr;  // --trace-uart: CAN frames and flash operations
  const Stm32Led *led_ = nullptr;
  bool led_level_ = false;
  int led_changes_ = 0;
  host::stm32::SpiModel spi_{!OldUsart(facts_.family)};  // the families with the newer USART have the newer SPI
  std::unique_ptr<host::SdCardModel> card_;              // none: the slot is empty
  host::stm32::SdioModel sdio_{nullptr};
  std::unique_ptr<Stm32Usb> usb_;
};

}  // namespace

host::NorFlash::Geometry Stm32Flash(const char *board)
{
  const Stm32Facts &f = FactsOf(board);
  return host::stm32::FamilyFlash(f.family, f.flash_kb);
}

std::unique_ptr<Chip> MakeStm32(const Options &opt, host::NorFlash &flash, runner::PtyLink *link,
                                const CoreHooks &hooks, std::string *error)
{
  const Stm32Facts &facts = FactsOf(opt.board);
  std::unique_ptr<host::SdCardModel> card;
  if (!opt.sd.empty()) {
    if (facts.card.bus == Stm32CardSlot::kNone) {
      *error = "--sd: this board serves " + Stm32Chip::Serves(facts) + " only";
      return nullptr;
    }
    card = host::SdCardModel::Open(opt.sd, error);
    if (card == nullptr) return nullptr;
  }
  if (link != nullptr && facts.usart == kNoUsart) {
    *error = "--rs232: this board has no UART; it serves " + Stm32Chip::Serves(facts) + " only";
    return nullptr;
  }
  if (!opt.usb.empty() && !facts.usb.on) {
    *error = "--usb: this board has no USB device; it serves " + Stm32Chip::Serves(facts) + " only";
    return nullptr;
  }
  auto chip = std::make_unique<Stm32Chip>(facts, opt, flash, link, hooks, std::move(card));
  if (!chip->Attach(error)) return nullptr;
  if (facts.usb.on && !chip->ConnectUsb(error)) return nullptr;
  return chip;
}

}  // namespace emu
