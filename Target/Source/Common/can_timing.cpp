/* The STM32 bit-timing table and its search. */
#include "can_timing.h"

/* Sample points between 68 % and 78 %; the first exact fit has the fewest quanta. */
const tCanBusTiming canTiming[CAN_TIMING_ROWS] = {
  {5, 2},   {6, 2},   {6, 3},   {7, 3},   {8, 3},   {9, 3},   {9, 4},   {10, 4},  {11, 4},
  {12, 4},  {12, 5},  {13, 5},  {14, 5},  {15, 5},  {15, 6},  {16, 6},  {16, 7},  {16, 8},
};

uint8_t CanTimingSearch(uint32_t clock_khz, uint16_t baud_kbps, uint16_t *prescaler, uint8_t *tseg1,
                        uint8_t *tseg2)
{
  for (const tCanBusTiming &row : canTiming) {
    const uint32_t quanta_rate = (uint32_t)baud_kbps * (1U + row.tseg1 + row.tseg2);
    if ((quanta_rate == 0U) || ((clock_khz % quanta_rate) != 0U)) {
      continue;
    }
    const uint32_t div = clock_khz / quanta_rate;
    if ((div >= 1U) && (div <= CAN_TIMING_MAX_PRESCALER)) {
      *prescaler = (uint16_t)div;
      *tseg1 = row.tseg1;
      *tseg2 = row.tseg2;
      return 1U;
    }
  }
  return 0U;
}
