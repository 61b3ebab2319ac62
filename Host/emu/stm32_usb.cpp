#include "stm32_usb.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "reg_otg.h"
#include "reg_usb.h"
#include "runner.h"
#include "stm32_otg_regs.h"
#include "stm32_usb_regs.h"
#include "usb_bridge.h"

namespace emu {

// The host's thread and the CPU's take turns: one of them runs at any time. The host sleeps
// by handing the turn back until the emulated time it asked for has passed; its clock is the
// emulated time at the start of its turn (it never calls into the emulator itself).
class Stm32Usb::Lockstep {
 public:
  explicit Lockstep(std::function<std::uint64_t()> emulated_ns) : emulated_ns_(std::move(emulated_ns)) {}

  // Host thread.
  void Sleep(int us)
  {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_ns_ = now_ns_ + 1000U * static_cast<std::uint64_t>(us);
    host_turn_ = false;
    changed_.notify_all();
    changed_.wait(lock, [this] { return host_turn_ || released_; });
  }
  std::uint64_t NowUs()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_ns_ / 1000U;
  }

  // Emulator thread.
  void Service()
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !host_turn_ || released_; });  // the host's first sleep
    now_ns_ = emulated_ns_();
    if (released_ || now_ns_ < wake_ns_) return;
    host_turn_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !host_turn_ || released_; });
  }
  // From now on the host never waits (it is about to be stopped).
  void Release()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::function<std::uint64_t()> emulated_ns_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool host_turn_ = true;  // until its first sleep
  bool released_ = false;
  std::uint64_t now_ns_ = 0U;
  std::uint64_t wake_ns_ = 0U;
};

struct Stm32Usb::Host {
  runner::PtyLink link;
  std::unique_ptr<Lockstep> lockstep;
  std::FILE *descriptors = nullptr;
  bool started = false;
  runner::UsbBridge bridge;
  ~Host()
  {
    if (lockstep) lockstep->Release();
    bridge.Stop();
    if (descriptors != nullptr) std::fclose(descriptors);
  }
};

Stm32Usb::Stm32Usb(Stm32UsbKind kind, kvr_int32u otg_endpoints, std::function<bool()> attached)
    : attached_(std::move(attached))
{
  if (kind == Stm32UsbKind::kFullSpeed) {
    fs_ = std::make_unique<host::stm32::UsbFsRegs>();
    bus_ = fs_.get();
  } else {
    otg_ = std::make_unique<host::stm32::OtgFsRegs>();
    otg_->endpoints = otg_endpoints;
    bus_ = otg_.get();
  }
}

Stm32Usb::~Stm32Usb() { host_.reset(); }  // the host ends before the models it drives

bool Stm32Usb::Connect(const Options &opt, std::function<std::uint64_t()> emulated_ns, std::string *error)
{
  if (opt.usb.empty()) return true;
  host_ = std::make_unique<Host>();
  if (!host_->link.Open(opt.usb, error)) return false;
  if (!opt.usb_descriptors.empty()) {
    host_->descriptors = std::fopen(opt.usb_descriptors.c_str(), "a");
    if (host_->descriptors == nullptr) {
      *error = "--usb-descriptors: cannot write " + opt.usb_descriptors;
      return false;
    }
  }
  host_->lockstep = std::make_unique<Lockstep>(std::move(emulated_ns));
  return true;
}

void Stm32Usb::StartHost()
{
  Lockstep *step = host_->lockstep.get();
  std::FILE *out = host_->descriptors;
  host_->bridge.Start(*bus_, host_->link,
                      runner::UsbBridgeClock{[step](int us) { step->Sleep(us); }, [step] { return step->NowUs(); }},
                      [out](const host::UsbEnumeration &e) {
                        if (out == nullptr) return;
                        std::fputs(host::UsbEnumerationText(e).c_str(), out);
                        std::fflush(out);
                      });
  host_->started = true;
}

void Stm32Usb::AddDevices(std::vector<host::DeviceMapping> *devices)
{
  namespace fs = ::stm32::usbfs;
  namespace otg = ::stm32::otg;
  if (fs_) {
    devices->push_back({fs::USB_REG_BASE, 0x400U, fs_.get(), "USB"});
    devices->push_back({fs::USB_PMAADDR, 2U * fs::PMA_SIZE, &fs_->packet_memory, "USB packet memory"});
  } else {
    devices->push_back({otg::USB_OTG_FS_BASE, otg::REGION_SIZE, otg_.get(), "USB OTG FS"});
  }
}

void Stm32Usb::Reset()
{
  if (fs_) fs_->Reset();
  if (otg_) otg_->Reset();
}

void Stm32Usb::ResetAt(kvr_addr base)
{
  if (fs_ && base == ::stm32::usbfs::USB_REG_BASE) fs_->Reset();
}

void Stm32Usb::Poll()
{
  if (fs_) fs_->pullup = attached_();
  if (!host_) return;
  // The host starts with the run, from the emulator's thread.
  if (!host_->started) StartHost();
  host_->lockstep->Service();
}

}  // namespace emu
