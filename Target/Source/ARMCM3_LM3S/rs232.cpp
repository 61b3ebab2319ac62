/* XCP over UART0 of the LM3S port: the serial frame of the shared receiver, characters
 * through the TI UART routines. A character waits at most 10 ms for room in the transmit
 * FIFO; one that cannot be sent stops the bootloader in the assertion. */
#include "boot.h"
#include "rs232_frame.h"
#include "ti_hw.h"
#include "ti_sysctl.h"
#include "ti_uart.h"

#if (BOOT_COM_RS232_ENABLE > 0)

ASSERT_CT(BOOT_COM_RS232_CHANNEL_INDEX == 0);
ASSERT_CT(BOOT_COM_RS232_TX_MAX_DATA <= 64);
ASSERT_CT(BOOT_COM_RS232_RX_MAX_DATA <= 64);

namespace {
constexpr kvr_addr kUart = ti::UART0_BASE;
constexpr kvr_int32u kByteTxTimeoutMs = 10U;

kvr_int8u xcpCtoReqPacket[BOOT_COM_RS232_RX_MAX_DATA + 1];
tRs232FrameRx xcpCtoRx = {xcpCtoReqPacket, BOOT_COM_RS232_RX_MAX_DATA, 0U, 0U, 0U};

kvr_int8u Rs232ReceiveByte(kvr_int8u *data);
kvr_int8u Rs232TransmitByte(kvr_int8u data);
} /* namespace */

void Rs232Init(void)
{
  SysCtlPeripheralEnable(SYSCTL_PERIPH_UART0);
  UARTConfigSetExpClk(kUart, SysCtlClockGet(), BOOT_COM_RS232_BAUDRATE,
                      UART_CONFIG_WLEN_8 | UART_CONFIG_STOP_ONE | UART_CONFIG_PAR_NONE);
}

void Rs232TransmitPacket(kvr_int8u *data, kvr_int8u len)
{
  ASSERT_RT(len <= BOOT_COM_RS232_TX_MAX_DATA);
  ASSERT_RT(Rs232FrameTransmit(data, len, Rs232TransmitByte, CopService) == 1U);
}

kvr_bool Rs232ReceivePacket(kvr_int8u *data, kvr_int8u *len)
{
  const kvr_int8u n = Rs232FrameReceive(&xcpCtoRx, Rs232ReceiveByte, TimerGet);
  if (n == 0U)
  {
    return KVR_FALSE;
  }
  for (kvr_int8u i = 0U; i < n; ++i)
  {
    data[i] = xcpCtoReqPacket[i + 1U];
  }
  *len = n;
  return KVR_TRUE;
}

namespace {

kvr_int8u Rs232ReceiveByte(kvr_int8u *data)
{
  const kvr_int32s c = UARTCharGetNonBlocking(kUart);
  if (c == -1)
  {
    return KVR_FALSE;
  }
  *data = (kvr_int8u)c;
  return KVR_TRUE;
}

kvr_int8u Rs232TransmitByte(kvr_int8u data)
{
  if (!UARTCharPutNonBlocking(kUart, data))
  {
    return KVR_FALSE;
  }
  const kvr_int32u start = TimerGet();
  while (!UARTSpaceAvail(kUart))
  {
    CopService();
    if ((TimerGet() - start) > kByteTxTimeoutMs)
    {
      return KVR_FALSE;
    }
  }
  return KVR_TRUE;
}

} /* namespace */

#endif /* BOOT_COM_RS232_ENABLE > 0 */
