/* CAN transport of the STM32L4 port: CAN1 (Nucleo-L476RG), CAN clock fixed at 80000 kHz,
 * automatic retransmission off. The transport itself is the shared one in Common/stm32/can_transport.cpp. */
#include "boot.h"

#if (BOOT_COM_CAN_ENABLE > 0)
#include "stm32_com.h"

extern constexpr tStm32CanPort stm32CanPort = {{CAN1_BASE, 0U}, {0U, 0U}, 80000U, DISABLE};
STM32_COM_CHECK_CHANNEL(stm32CanPort.can_base, BOOT_COM_CAN_CHANNEL_INDEX, "BOOT_COM_CAN_CHANNEL_INDEX");
#endif
