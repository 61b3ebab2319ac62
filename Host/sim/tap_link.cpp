/*
 * Attaches to a TAP device by name and then moves one Ethernet frame per read or write call. Open
 * must succeed before frames can flow, and the descriptor is non-blocking, so Read can be polled.
 */
#include "tap_link.h"

#include <fcntl.h>
#include <net/if.h>
#include <linux/if_tun.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

TapLink::~TapLink()
{
  if (fd_ >= 0) ::close(fd_);
}

bool TapLink::Open(const std::string &name, std::string *error)
{
  // IFNAMSIZ includes the terminating null, so a name may have at most 15 characters.
  if (name.empty() || name.size() >= IFNAMSIZ) {
    *error = "bad TAP device name '" + name + "'";
    return false;
  }
  // Attaching to a name that does not exist would create a new device: only an existing one.
  if (::if_nametoindex(name.c_str()) == 0U) {
    *error = "no network device " + name + " (create the TAP device first)";
    return false;
  }
  fd_ = ::open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    *error = std::string("cannot open /dev/net/tun: ") + std::strerror(errno);
    return false;
  }
  ifreq ifr{};
  ifr.ifr_flags = IFF_TAP | IFF_NO_PI;
  // ifr starts zeroed and its last byte is not copied over, so the name stays terminated.
  std::strncpy(ifr.ifr_name, name.c_str(), IFNAMSIZ - 1);
  if (::ioctl(fd_, TUNSETIFF, &ifr) != 0) {
    *error = "cannot attach to the TAP device " + name + ": " + std::strerror(errno);
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

bool TapLink::Read(std::vector<std::uint8_t> *frame)
{
  // Leaves ample room for a standard 1514-byte Ethernet frame.
  std::uint8_t buf[2048];
  const ssize_t n = ::read(fd_, buf, sizeof buf);
  if (n <= 0) return false;
  frame->assign(buf, buf + n);
  return true;
}

void TapLink::Write(const std::vector<std::uint8_t> &frame) { (void)::write(fd_, frame.data(), frame.size()); }

}  // namespace host
