/* TI UART: set-up and polled character transfer. */
#ifndef KVR_TI_UART_H
#define KVR_TI_UART_H

#include "kvr_lib_types.h"

/* 8 data bits, one stop bit, no parity. */
constexpr kvr_int32u UART_CONFIG_WLEN_8   = 0x60U;
constexpr kvr_int32u UART_CONFIG_STOP_ONE = 0x00U;
constexpr kvr_int32u UART_CONFIG_PAR_NONE = 0x00U;

/* Sets the bit rate and frame format and enables the UART with its FIFOs. */
void       UARTConfigSetExpClk(kvr_addr base, kvr_int32u clock_hz, kvr_int32u baud, kvr_int32u config);
/* The next received character with its error bits, or -1 when none is waiting. */
kvr_int32s UARTCharGetNonBlocking(kvr_addr base);
/* Queues a character; false when the transmit FIFO is full. */
bool       UARTCharPutNonBlocking(kvr_addr base, kvr_int8u data);
bool       UARTSpaceAvail(kvr_addr base);
bool       UARTBusy(kvr_addr base);

#endif /* KVR_TI_UART_H */
