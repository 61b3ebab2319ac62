/* TCP activation on the Ethernet controller, with the connect test in mode 0. */
#include "net.h"
#include "boot.h"
#include "net_activation.h"
#include "shared_params.h"
#include "time.h"
#include "uip.h"

void NetInit(void) { NetActivationInit(TimerGet()); }

void NetTask(void) { NetActivationTask(TimerGet()); }

void NetApp(void)
{
  if (NetActivationRequested(tNetConnectTest::kMode)) {
    /* The bootloader's request to start its network without waiting for its window. */
    (void)SharedParamsWriteByIndex(0U, 1U);
    BootActivate();
  }
}
