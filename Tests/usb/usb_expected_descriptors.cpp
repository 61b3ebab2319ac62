// Prints what a USB board's device must answer in enumeration, in the text of the image
// emulator's --usb-descriptors, for the emulator tests to compare with what the real image
// answered.
// usage: usb_expected_descriptors BCD_USB BCD_DEVICE unique-id|fixed   (the serial number's source)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "usb_expected.h"

int main(int argc, char **argv)
{
  const std::string source = argc == 4 ? argv[3] : "";
  if (source != "unique-id" && source != "fixed") {
    std::fprintf(stderr, "usage: usb_expected_descriptors BCD_USB BCD_DEVICE unique-id|fixed\n");
    return 2;
  }
  const auto bcd_usb = static_cast<std::uint16_t>(std::strtoul(argv[1], nullptr, 0));
  const auto bcd_device = static_cast<std::uint16_t>(std::strtoul(argv[2], nullptr, 0));
  const char *serial = source == "fixed" ? usb_expected::kFixedSerial : usb_expected::kSerialOfUniqueId;
  std::fputs(host::UsbEnumerationText(usb_expected::Enumeration(bcd_usb, bcd_device, serial)).c_str(), stdout);
  return 0;
}
