/* Serial activation on UART0 (57600 bit/s, 8N1, PA0/PA1) with the mode test: a CONNECT in
 * mode 0 resets the chip. Nothing is ever transmitted. */
#include "boot.h"
#include "activation_rs232.h"
#include "kvr_conf.h"
#include "time.h"
#include "ti_gpio.h"
#include "ti_hw.h"
#include "ti_sysctl.h"
#include "ti_uart.h"

static_assert(BOOT_COM_RS232_RX_MAX_DATA == ACTIVATION_RS232_RX_MAX_DATA,
              "the receiver takes the bootloader's largest packet");

namespace {
constexpr kvr_addr kUart = ti::UART0_BASE;

tActivationRs232 rs232Rx;

void BootComRs232Init(void);
void BootComRs232CheckActivationRequest(void);
uint8_t Rs232ReceiveByte(uint8_t *data);
} /* namespace */

void BootComInit(void)
{
  BootComRs232Init();
}

void BootComCheckActivationRequest(void)
{
  BootComRs232CheckActivationRequest();
}

void BootActivate(void)
{
  SysCtlReset();
}

namespace {

void BootComRs232Init(void)
{
  SysCtlPeripheralEnable(SYSCTL_PERIPH_UART0);
  SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOA);
  GPIOPinTypeUART(ti::GPIO_PORTA_BASE, GPIO_PIN_0 | GPIO_PIN_1);
  UARTConfigSetExpClk(kUart, SysCtlClockGet(), BOOT_COM_RS232_BAUDRATE,
                      UART_CONFIG_WLEN_8 | UART_CONFIG_STOP_ONE | UART_CONFIG_PAR_NONE);
  ActivationRs232Init(&rs232Rx);
}

void BootComRs232CheckActivationRequest(void)
{
  if (ActivationRs232Check(&rs232Rx, tConnectTest::kMode, Rs232ReceiveByte, TimerGet))
  {
    BootActivate();
  }
}

uint8_t Rs232ReceiveByte(uint8_t *data)
{
  const int32_t c = UARTCharGetNonBlocking(kUart);
  if (c == -1)
  {
    return 0U;
  }
  /* The error bits above the character are not looked at. */
  *data = (uint8_t)c;
  return 1U;
}

} /* namespace */
