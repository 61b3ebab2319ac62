/* The STM32 LL power controller call of the clock set-up: the regulator's voltage scale
 * (F4, F7) or range (L4). The power controller's clock must be on. */
#ifndef KVR_STM32_LL_PWR_H
#define KVR_STM32_LL_PWR_H

#include <stdint.h>

#include "stm32_family.h"

#if (KVR_STM32_FAMILY == KVR_STM32_L4)
#define LL_PWR_REGU_VOLTAGE_SCALE1 (0x00000200U) /* CR1.VOS = 01: range 1, up to 80 MHz */
#else
#define LL_PWR_REGU_VOLTAGE_SCALE1 (0x0000C000U) /* CR.VOS: scale 1 (F4: bit 14; F7: bits 15:14) */
#endif

void LL_PWR_SetRegulVoltageScaling(uint32_t VoltageScaling);
/* F7: over-drive on, waiting for its ready flag and then the switch ready flag. */
void LL_PWR_EnableOverDriveMode(void);

#endif /* KVR_STM32_LL_PWR_H */
