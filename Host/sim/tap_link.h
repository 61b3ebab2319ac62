// Ethernet frames on an existing Linux TAP device (opened without packet information), for
// a simulated Ethernet controller: what it sends goes out on the device, what the device
// delivers it receives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class TapLink {
 public:
  TapLink() = default;
  ~TapLink();
  TapLink(const TapLink &) = delete;
  TapLink &operator=(const TapLink &) = delete;

  bool Open(const std::string &name, std::string *error);
  // The next frame from the device; false when none waits.
  bool Read(std::vector<std::uint8_t> *frame);
  // One frame onto the device (lost, as on a wire, when the device does not take it).
  void Write(const std::vector<std::uint8_t> &frame);

 private:
  int fd_ = -1;
};

}  // namespace host
