/* CAN transport of the STM32F1 port: CAN1 (Olimex STM32-P103), CAN clock PCLK1,
 * automatic retransmission on. The transport itself is the shared one in Common/stm32/can_transport.cpp. */
#include "boot.h"

#if (BOOT_COM_CAN_ENABLE > 0)
#include "stm32_com.h"

extern constexpr tStm32CanPort stm32CanPort = {{CAN1_BASE, 0U}, {0U, 0U}, 0U, ENABLE};
STM32_COM_CHECK_CHANNEL(stm32CanPort.can_base, BOOT_COM_CAN_CHANNEL_INDEX, "BOOT_COM_CAN_CHANNEL_INDEX");
#endif
