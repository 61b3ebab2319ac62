/* TI synchronous serial interface (SPI master use). */
#ifndef KVR_TI_SSI_H
#define KVR_TI_SSI_H

#include "kvr_lib_types.h"

constexpr kvr_int32u SSI_FRF_MOTO_MODE_0 = 0x0000U;  /* clock idle low, capture on first edge */
constexpr kvr_int32u SSI_MODE_MASTER     = 0x0U;

/* Configures frame format, master mode, bit rate and data width; the SSI must be disabled. */
void SSIConfigSetExpClk(kvr_addr base, kvr_int32u clock_hz, kvr_int32u protocol, kvr_int32u mode,
                        kvr_int32u bit_rate, kvr_int32u width);
void SSIEnable(kvr_addr base);
void SSIDisable(kvr_addr base);
/* Blocking transfers: wait without limit for room in / data from the FIFOs. */
void SSIDataPut(kvr_addr base, kvr_int32u data);
void SSIDataGet(kvr_addr base, kvr_int32u *data);
/* Takes a received word when one is waiting; returns how many were taken (0 or 1). */
kvr_int32s SSIDataGetNonBlocking(kvr_addr base, kvr_int32u *data);

#endif /* KVR_TI_SSI_H */
