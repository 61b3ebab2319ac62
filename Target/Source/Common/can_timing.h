/* CAN bit timing of the STM32 controllers, shared by the bootloader's CAN drivers and the
 * demo programs' activation receivers: a table of {tseg1, tseg2} rows with 8 to 25 quanta
 * per bit, and the search for the first row that gives the bit rate exactly.
 *
 * Interface (plain fixed-width types, so the demo programs use it without the core):
 *   - canTiming[CAN_TIMING_ROWS]: the rows, in ascending quanta per bit. A bit is
 *     1 synchronisation quantum + tseg1 + tseg2.
 *   - CanTimingSearch(clock_khz, baud_kbps, prescaler, tseg1, tseg2): the first row whose
 *     quanta per bit divide clock_khz / baud_kbps exactly with a prescaler of 1 to
 *     CAN_TIMING_MAX_PRESCALER. Returns 1 with the three outputs set; 0 when no row fits
 *     (or baud_kbps is 0), the outputs then carry nothing of use. */
#ifndef KVR_CAN_TIMING_H
#define KVR_CAN_TIMING_H

#include <stdint.h>

#define CAN_TIMING_ROWS          (18U)
#define CAN_TIMING_MAX_PRESCALER (1024U)

struct tCanBusTiming {
  uint8_t tseg1; /* quanta of time segment 1 (propagation and phase segment 1) */
  uint8_t tseg2; /* quanta of time segment 2 (phase segment 2) */
};

extern const tCanBusTiming canTiming[CAN_TIMING_ROWS];

uint8_t CanTimingSearch(uint32_t clock_khz, uint16_t baud_kbps, uint16_t *prescaler, uint8_t *tseg1,
                        uint8_t *tseg2);

#endif /* KVR_CAN_TIMING_H */
