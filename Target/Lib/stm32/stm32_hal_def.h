/* Common definitions of the STM32 HAL subset the ports call: status codes, the tick, and
 * the family the build is for. */
#ifndef KVR_STM32_HAL_DEF_H
#define KVR_STM32_HAL_DEF_H

#include <stdint.h>

typedef enum
{
  HAL_OK      = 0x00U,
  HAL_ERROR   = 0x01U,
  HAL_BUSY    = 0x02U,
  HAL_TIMEOUT = 0x03U
} HAL_StatusTypeDef;

typedef enum
{
  RESET = 0U,
  SET = 1U
} FlagStatus;

/* The register block at a peripheral's base address, in the form the driver calls take. */
template <typename T>
inline T *Stm32Instance(uint32_t base)
{
  return reinterpret_cast<T *>(static_cast<uintptr_t>(base));
}

/* Milliseconds since start-up; the ports implement it on TimerGet. */
uint32_t HAL_GetTick(void);

#endif /* KVR_STM32_HAL_DEF_H */
