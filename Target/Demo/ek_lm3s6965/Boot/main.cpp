/* EK-LM3S6965 bootloader application: board set-up, the shared parameter buffer, then the
 * core's task loop for ever. */
#include "boot.h"
#include "shared_params.h"
#include "ti_hw.h"
#include "ti_sysctl.h"
#include "ti_gpio.h"

namespace {

/* 8 MHz crystal through the PLL, system divider 4: 50 MHz. */
constexpr kvr_int32u kClockConfig = SYSCTL_SYSDIV_4 | SYSCTL_USE_PLL | SYSCTL_OSC_MAIN | SYSCTL_XTAL_8MHZ;
ASSERT_CT(kClockConfig == 0x01C00380U);

void Init(void)
{
  SysCtlClockSet(kClockConfig);
  /* Select button PF1: input with weak pull-up. */
  SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOF);
  GPIODirModeSet(ti::GPIO_PORTF_BASE, GPIO_PIN_1, GPIO_DIR_MODE_IN);
  GPIOPadConfigSet(ti::GPIO_PORTF_BASE, GPIO_PIN_1, GPIO_STRENGTH_2MA, GPIO_PIN_TYPE_STD_WPU);
  /* UART0 on PA0/PA1. */
  SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOA);
  GPIOPinTypeUART(ti::GPIO_PORTA_BASE, GPIO_PIN_0 | GPIO_PIN_1);
}

} /* namespace */

int main(void)
{
  kvr_int8u deferredInitRequestFlag = 0U;

  Init();
  SharedParamsInit();
  BootInit();
  /* A failed read leaves the flag at 0: no early start of the network. */
  (void)SharedParamsReadByIndex(0U, &deferredInitRequestFlag);
#if (BOOT_COM_DEFERRED_INIT_ENABLE > 0)
  if (deferredInitRequestFlag == 1U)
  {
    ComDeferredInit();
  }
#endif
  for (;;)
  {
    BootTask();
  }
}
