/* UART on the chip: the divisor and enable order of the data sheet, polled FIFO access. */
#include "ti_uart.h"
#include "ti_hw.h"

using namespace ti;

void UARTConfigSetExpClk(kvr_addr base, kvr_int32u clock_hz, kvr_int32u baud, kvr_int32u config)
{
  while ((Reg(base + UART_O_FR) & UART_FR_BUSY) != 0U)
  {
  }
  ClearBits(base + UART_O_LCRH, UART_LCRH_FEN);
  ClearBits(base + UART_O_CTL, UART_CTL_UARTEN | UART_CTL_TXE | UART_CTL_RXE);
  /* Divisor in 64ths of the 16x bit clock, rounded. */
  const kvr_int32u div64 = (((8U * clock_hz) / baud) + 1U) / 2U;
  SetReg(base + UART_O_IBRD, div64 / 64U);
  SetReg(base + UART_O_FBRD, div64 % 64U);
  SetReg(base + UART_O_LCRH, config | UART_LCRH_FEN);
  SetReg(base + UART_O_FR, 0U);
  SetBits(base + UART_O_CTL, UART_CTL_UARTEN | UART_CTL_TXE | UART_CTL_RXE);
}

kvr_int32s UARTCharGetNonBlocking(kvr_addr base)
{
  if ((Reg(base + UART_O_FR) & UART_FR_RXFE) != 0U)
  {
    return -1;
  }
  return (kvr_int32s)Reg(base + UART_O_DR);
}

bool UARTCharPutNonBlocking(kvr_addr base, kvr_int8u data)
{
  if ((Reg(base + UART_O_FR) & UART_FR_TXFF) != 0U)
  {
    return false;
  }
  SetReg(base + UART_O_DR, data);
  return true;
}

bool UARTSpaceAvail(kvr_addr base)
{
  return (Reg(base + UART_O_FR) & UART_FR_TXFF) == 0U;
}

bool UARTBusy(kvr_addr base)
{
  return (Reg(base + UART_O_FR) & UART_FR_BUSY) != 0U;
}
