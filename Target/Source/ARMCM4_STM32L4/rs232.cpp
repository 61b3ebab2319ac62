/* Serial transport of the STM32L4 port: USART2 on the Nucleo-L476RG; the byte wait is 5 ms and does not serve the watchdog.
 * The transport itself is the shared one in Common/stm32/usart_transport.cpp. */
#include "boot.h"

#if (BOOT_COM_RS232_ENABLE > 0)
#include "stm32_com.h"

extern constexpr tStm32UsartPort stm32UsartPort = {
  {USART1_BASE_APB2_LOW, USART2_BASE, USART3_BASE, UART4_BASE, UART5_BASE},
  LL_USART_IsActiveFlag_RXNE, LL_USART_IsActiveFlag_TXE, KVR_NULL,
  5U, KVR_FALSE,
};
STM32_COM_CHECK_CHANNEL(stm32UsartPort.usart_base, BOOT_COM_RS232_CHANNEL_INDEX, "BOOT_COM_RS232_CHANNEL_INDEX");
#endif
