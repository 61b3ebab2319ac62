/* EK-LM3S6965 demo program: blinks the user LED and hands control back to the bootloader
 * when a host sends an XCP CONNECT on UART0 or on TCP port 1000. Everything but the SysTick
 * count is polled here. */
#include "boot.h"
#include "led.h"
#include "net.h"
#include "shared_params.h"
#include "time.h"
#include "ti_sysctl.h"

namespace {

/* 8 MHz crystal through the PLL, system divider 4: 50 MHz. */
constexpr uint32_t kClockConfig = SYSCTL_SYSDIV_4 | SYSCTL_USE_PLL | SYSCTL_OSC_MAIN | SYSCTL_XTAL_8MHZ;
static_assert(kClockConfig == 0x01C00380U, "50 MHz from the 8 MHz crystal");

/* The vector table stays where the bootloader pointed VTOR: at this program's base. */
void Init(void)
{
  SysCtlClockSet(kClockConfig);
  LedInit();
  TimerInit();
}

} /* namespace */

int main(void)
{
  Init();
  /* A valid buffer inherited across the reset is kept; anything else becomes all zeros. */
  SharedParamsInit();
  NetInit();
  BootComInit();
  /* No early network start of the bootloader on an ordinary reset. */
  (void)SharedParamsWriteByIndex(0U, 0U);
  for (;;)
  {
    LedToggle();
    NetTask();
    BootComCheckActivationRequest();
  }
}
