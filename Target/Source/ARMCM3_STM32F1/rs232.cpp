/* Serial transport of the STM32F1 port: USART2 on the Olimex STM32-P103 and the Nucleo-F103RB; asynchronous mode set after init.
 * The transport itself is the shared one in Common/stm32/usart_transport.cpp. */
#include "boot.h"

#if (BOOT_COM_RS232_ENABLE > 0)
#include "stm32_com.h"

extern constexpr tStm32UsartPort stm32UsartPort = {
  {USART1_BASE_APB2_LOW, USART2_BASE, USART3_BASE},
  LL_USART_IsActiveFlag_RXNE, LL_USART_IsActiveFlag_TXE, LL_USART_ConfigAsyncMode,
  10U, KVR_TRUE,
};
STM32_COM_CHECK_CHANNEL(stm32UsartPort.usart_base, BOOT_COM_RS232_CHANNEL_INDEX, "BOOT_COM_RS232_CHANNEL_INDEX");
#endif
