/* XCP over UART0 of the LM3S port: the serial frame of the shared receiver, characters
 * through the TI UART routines. A character that cannot be queued, or (current revision)
 * finds no room in the transmit FIFO within 10 ms, stops the bootloader in the assertion.
 * The older revision (EK-LM3S8962) delivers requests without their length and waits for
 * room without a limit. */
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
#if (BOOT_CORE_VERSION_1_4_0 == 0)
constexpr kvr_int32u kByteTxTimeoutMs = 10U;
#endif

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

#if (BOOT_CORE_VERSION_1_4_0 > 0)
kvr_bool Rs232ReceivePacket(kvr_int8u *data)
#else
kvr_bool Rs232ReceivePacket(kvr_int8u *data, kvr_int8u *len)
#endif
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
#if (BOOT_CORE_VERSION_1_4_0 == 0)
  *len = n;
#endif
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
#if (BOOT_CORE_VERSION_1_4_0 == 0)
  const kvr_int32u start = TimerGet();
#endif
  while (!UARTSpaceAvail(kUart))
  {
    CopService();
#if (BOOT_CORE_VERSION_1_4_0 == 0)
    if ((TimerGet() - start) > kByteTxTimeoutMs)
    {
      return KVR_FALSE;
    }
#endif
  }
  return KVR_TRUE;
}

} /* namespace */

#endif /* BOOT_COM_RS232_ENABLE > 0 */
