/* EK-LM3S6965 board hooks: start veto on the select button, the firmware file name, and the
 * echo of the update log on UART0. */
#include "boot.h"
#include "file_hooks.h"
#include "ti_hw.h"
#include "ti_gpio.h"
#include "ti_uart.h"

namespace {
constexpr kvr_addr  kButtonPort = ti::GPIO_PORTF_BASE;
constexpr kvr_int8u kButtonPin = GPIO_PIN_1;  /* select button, pull-up: low = pressed */
constexpr kvr_addr  kEchoUart = ti::UART0_BASE;
constexpr kvr_int32u kDrainTimeoutMs = 100U;
} /* namespace */

const kvr_char firmwareFilename[] = "/userapp_ek_lm3s6965.srec";

kvr_bool CpuUserProgramStartHook(void)
{
  if (GPIOPinRead(kButtonPort, kButtonPin) == 0U)
  {
    return KVR_FALSE;
  }
  return KVR_TRUE;
}

void FileLogEchoChar(kvr_char c)
{
  (void)UARTCharPutNonBlocking(kEchoUart, (kvr_int8u)c);
  while (!UARTSpaceAvail(kEchoUart))
  {
  }
}

void FileLogEchoDrain(void)
{
  const kvr_int32u start = TimerGet();
  while (UARTBusy(kEchoUart) && ((TimerGet() - start) <= kDrainTimeoutMs))
  {
  }
}
