// The LM3S6965's peripheral register models wired together as on the chip: system control
// (clock for the UART and SSI), the flash controller, GPIO A to G, UART0 and SSI0 with the
// SD card's select on PD0, and the Ethernet controller. Host builds map one into the
// simulated memory map (ti_host.h); the image emulator maps its own into the emulated CPU's
// bus.
#pragma once

#include <vector>

#include "device.h"
#include "reg_ethernet.h"
#include "reg_flash.h"
#include "reg_gpio.h"
#include "reg_ssi.h"
#include "reg_sysctl.h"
#include "reg_uart.h"

namespace host::ti {

class Lm3sPeripherals {
 public:
  Lm3sPeripherals();
  Lm3sPeripherals(const Lm3sPeripherals &) = delete;
  Lm3sPeripherals &operator=(const Lm3sPeripherals &) = delete;

  // Every model at its base address.
  std::vector<DeviceMapping> Devices();
  // False when `device` is a peripheral whose run-mode clock gate (RCGC) is off: on the
  // chip an access then ends in a bus fault.
  bool Clocked(const Device *device) const;

  SysCtlModel sysctl;
  FlashCtrlModel flash_ctrl{&sysctl};
  GpioModel gpio;
  GpioPort ports[kGpioPorts] = {{&gpio, 0}, {&gpio, 1}, {&gpio, 2}, {&gpio, 3}, {&gpio, 4}, {&gpio, 5}, {&gpio, 6}};
  UartModel uart0;
  SsiModel ssi0;
  EthernetModel eth;
};

}  // namespace host::ti
