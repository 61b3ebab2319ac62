/* What distinguishes one STM32 family from another for the serial and CAN transports, as
 * data. Each port folder's rs232.cpp defines `stm32UsartPort` and its can.cpp `stm32CanPort`
 * (as `extern constexpr`, so that the same file can check the board's channel index while
 * building); the shared transports in usart_transport.cpp and can_transport.cpp read them. */
#ifndef KVR_STM32_COM_H
#define KVR_STM32_COM_H

#include "kvr_types.h"
#include "stm32_hal_can.h"
#include "stm32_ll_usart.h"

/* USARTs by zero-based channel index (index 1 is USART2); 0 where the family has none. */
#define STM32_USART_CHANNELS (8U)

struct tStm32UsartPort {
  kvr_addr usart_base[STM32_USART_CHANNELS];
  uint32_t (*rx_not_empty)(USART_TypeDef *usart);    /* the family's RXNE test */
  uint32_t (*tx_empty)(USART_TypeDef *usart);        /* the family's TXE test */
  void (*config_async_mode)(USART_TypeDef *usart);   /* F1: between init and enable; else null */
  kvr_int32u tx_timeout_ms;      /* wait for the transmit register after each byte */
  kvr_bool   tx_wait_services_cop; /* KVR_FALSE: the wait does not call CopService (L4) */
};

/* bxCAN controllers by zero-based channel index (0 is CAN1). */
#define STM32_CAN_CHANNELS (2U)

struct tStm32CanPort {
  kvr_addr   can_base[STM32_CAN_CHANNELS]; /* 0 where the family has none */
  kvr_int8u  filter_bank[STM32_CAN_CHANNELS];
  kvr_int32u fixed_clock_khz;  /* CAN clock for the timing search; 0: PCLK1 from the RCC */
  FunctionalState auto_retransmission;
};

/* A board's channel index must name a controller of its family. */
#define STM32_COM_CHECK_CHANNEL(bases, index, what)                                      \
  static_assert(((index) >= 0) && ((index) < (int)(sizeof(bases) / sizeof((bases)[0]))) && \
                    ((bases)[(index) < (int)(sizeof(bases) / sizeof((bases)[0])) ? (index) : 0] != 0U), \
                "kvr_conf.h: " what " names no controller of this family")

extern const tStm32UsartPort stm32UsartPort;

/* Before the peripherals are reset for the user program: waits until the last character of
 * the serial transport has left the pin (TC), bounded by polls because SysTick is stopped by
 * then. Returns at once when the USART is not enabled. */
void Rs232WaitTransmitComplete(void);
extern const tStm32CanPort stm32CanPort;

/* Filter words of the receive identifier in the controller's receive-identifier layout:
 * standard identifier in bits 31 to 21, extended in bits 31 to 3, IDE bit 2, RTR bit 1. */
#define STM32_CAN_EXT_ID_FLAG (0x80000000U)
#define STM32_CAN_RIR_IDE     (0x00000004U)

struct tStm32CanFilterWords {
  kvr_int32u id;
  kvr_int32u mask; /* identifier bits and IDE compared, RTR not */
};

constexpr tStm32CanFilterWords Stm32CanFilterWords(kvr_int32u configured_id)
{
  if ((configured_id & STM32_CAN_EXT_ID_FLAG) != 0U) {
    return {((configured_id & ~STM32_CAN_EXT_ID_FLAG) << 3) | STM32_CAN_RIR_IDE, 0xFFFFFFFCU};
  }
  return {configured_id << 21, 0xFFE00004U};
}

#endif /* KVR_STM32_COM_H */
