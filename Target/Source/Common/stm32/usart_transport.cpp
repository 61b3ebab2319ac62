/* The serial transport of the STM32 ports: XCP packets in the serial frame over one USART,
 * polled. The family's USARTs and flag tests come from its rs232.cpp (stm32UsartPort). */
#include "boot.h"

#if (BOOT_COM_RS232_ENABLE > 0)
#include "kvr_mem.h"
#include "rs232_frame.h"
#include "stm32_com.h"

namespace {
USART_TypeDef *Rs232Usart(void);
kvr_int8u Rs232ReceiveByte(kvr_int8u *data);
kvr_int8u Rs232TransmitByte(kvr_int8u data);

/* Byte 0: the length byte of the packet being received; bytes 1 to N: its packet bytes. */
kvr_int8u xcpCtoReqPacket[BOOT_COM_RS232_RX_MAX_DATA + 1U];
tRs232FrameRx xcpCtoRx = {xcpCtoReqPacket, BOOT_COM_RS232_RX_MAX_DATA, 0U, 0U, 0U};
} /* namespace */

void Rs232Init(void)
{
  LL_USART_InitTypeDef init = {};
  /* 8 data bits, 1 stop bit, no parity, no flow control, 16-fold oversampling and (G0) the
   * kernel clock divided by 1 are all the zero values. */
  init.BaudRate = BOOT_COM_RS232_BAUDRATE;
  init.TransferDirection = LL_USART_DIRECTION_TX_RX;
  USART_TypeDef *usart = Rs232Usart();
  (void)LL_USART_Init(usart, &init);
  if (stm32UsartPort.config_async_mode != KVR_NULL) {
    stm32UsartPort.config_async_mode(usart);
  }
  LL_USART_Enable(usart);
}

void Rs232TransmitPacket(kvr_int8u *data, kvr_int8u len)
{
  ASSERT_RT(len <= BOOT_COM_RS232_TX_MAX_DATA);
  /* A byte whose wait timed out is not reported: the host's XCP time-out recovers. */
  (void)Rs232FrameTransmit(data, len, Rs232TransmitByte, CopService);
}

#if (BOOT_CORE_VERSION_1_4_0 > 0)
kvr_bool Rs232ReceivePacket(kvr_int8u *data)
#else
kvr_bool Rs232ReceivePacket(kvr_int8u *data, kvr_int8u *len)
#endif
{
  const kvr_int8u length = Rs232FrameReceive(&xcpCtoRx, Rs232ReceiveByte, TimerGet);
  if (length == 0U) {
    return KVR_FALSE;
  }
  CpuMemCopy(MemAddrOf(data), MemAddrOf(&xcpCtoReqPacket[1]), length);
#if (BOOT_CORE_VERSION_1_4_0 == 0)
  *len = length;
#endif
  return KVR_TRUE;
}

void Rs232WaitTransmitComplete(void)
{
  USART_TypeDef *usart = Rs232Usart();
  if (LL_USART_IsEnabled(usart) == 0U) {
    return;
  }
  /* Every poll takes at least one core clock, so this bound lasts at least 1 ms: more than
   * five characters at 57600 bit/s. A transmitter that never completes ends the wait. */
  for (kvr_int32u polls = 0U; polls < BOOT_CPU_SYSTEM_SPEED_KHZ; ++polls) {
    if (LL_USART_IsActiveFlag_TC(usart) != 0U) {
      return;
    }
  }
}

namespace {
USART_TypeDef *Rs232Usart(void)
{
  return Stm32Instance<USART_TypeDef>(stm32UsartPort.usart_base[BOOT_COM_RS232_CHANNEL_INDEX]);
}

kvr_int8u Rs232ReceiveByte(kvr_int8u *data)
{
  USART_TypeDef *usart = Rs232Usart();
  if (stm32UsartPort.rx_not_empty(usart) == 0U) {
    return KVR_FALSE;
  }
  *data = LL_USART_ReceiveData8(usart);
  return KVR_TRUE;
}

/* Waits, bounded from `start`, until the transmit data register is free. */
kvr_bool Rs232WaitTransmitRegister(USART_TypeDef *usart, kvr_int32u start)
{
  while (stm32UsartPort.tx_empty(usart) == 0U) {
    if (stm32UsartPort.tx_wait_services_cop == KVR_TRUE) {
      CopService();
    }
    if ((kvr_int32u)(TimerGet() - start) > stm32UsartPort.tx_timeout_ms) {
      return KVR_FALSE;
    }
  }
  return KVR_TRUE;
}

kvr_int8u Rs232TransmitByte(kvr_int8u data)
{
  USART_TypeDef *usart = Rs232Usart();
  /* After a wait that timed out the previous character may still sit in the data register;
   * writing now would destroy it, so this one waits its turn or is left out. */
  if ((stm32UsartPort.tx_empty(usart) == 0U) && (Rs232WaitTransmitRegister(usart, TimerGet()) == KVR_FALSE)) {
    return KVR_FALSE;
  }
  const kvr_int32u start = TimerGet();
  LL_USART_TransmitData8(usart, data);
  return Rs232WaitTransmitRegister(usart, start);
}
} /* namespace */

#endif /* BOOT_COM_RS232_ENABLE > 0 */
