/* Echo of the update log on the STM32 boards' XCP serial interface: after each character a
 * bounded wait for the transmit register, serving the watchdog; at the end a bounded wait
 * until the last character has left. */
#include "file_hooks.h"

#if (BOOT_COM_RS232_ENABLE > 0)
#include "stm32_com.h"

namespace {
constexpr kvr_int32u kCharTimeoutMs = 10U;
constexpr kvr_int32u kDrainTimeoutMs = 100U;

USART_TypeDef *EchoUsart(void)
{
  return Stm32Instance<USART_TypeDef>(stm32UsartPort.usart_base[BOOT_COM_RS232_CHANNEL_INDEX]);
}

/* A wait ends once more than `limit_ms` has passed since `start`. */
bool Expired(kvr_int32u start, kvr_int32u limit_ms)
{
  return (start + limit_ms) < TimerGet();
}
} /* namespace */

void FileLogEchoChar(kvr_char c)
{
  USART_TypeDef *usart = EchoUsart();
  LL_USART_TransmitData8(usart, (uint8_t)c);
  const kvr_int32u start = TimerGet();
  while ((stm32UsartPort.tx_empty(usart) == 0U) && !Expired(start, kCharTimeoutMs))
  {
    CopService();
  }
}

void FileLogEchoDrain(void)
{
  USART_TypeDef *usart = EchoUsart();
  const kvr_int32u start = TimerGet();
  while ((LL_USART_IsActiveFlag_TC(usart) == 0U) && !Expired(start, kDrainTimeoutMs))
  {
  }
}
#else
/* A board without a serial interface (Olimexino-STM32: USB only) echoes nothing. */
void FileLogEchoChar(kvr_char c) { (void)c; }
void FileLogEchoDrain(void) {}
#endif
