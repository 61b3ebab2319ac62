#include "boot.h"
#include "ti_hw.h"
#include "ti_sysctl.h"
#include "ti_gpio.h"
#include "ti_uart.h"

int main(void)
{
  SysCtlClockSet(SYSCTL_SYSDIV_4 | SYSCTL_USE_PLL | SYSCTL_OSC_MAIN | SYSCTL_XTAL_8MHZ);
  SysCtlPeripheralEnable(SYSCTL_PERIPH_GPIOA);
  GPIOPinTypeUART(ti::GPIO_PORTA_BASE, GPIO_PIN_0 | GPIO_PIN_1);
  SysCtlPeripheralEnable(SYSCTL_PERIPH_UART0);
  UARTConfigSetExpClk(ti::UART0_BASE, SysCtlClockGet(), 57600, UART_CONFIG_WLEN_8);
  for (const char *p = "hello\r\n"; *p; ++p) while (!UARTCharPutNonBlocking(ti::UART0_BASE, *p)) {}
  for (;;) {}
}
void AssertFailure(const kvr_char *, kvr_int32u) { for (;;) {} }
