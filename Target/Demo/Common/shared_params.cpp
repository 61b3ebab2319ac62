/* Shared parameter buffer: identifier, 56 parameter bytes and a 16-bit two's-complement sum.
 * The buffer lives in its own section at the start of RAM, which start-up code neither
 * loads nor clears, so it survives a software reset. */
#include "shared_params.h"

#if defined(KVR_HOST_BUILD)
tSharedParamsBuffer sharedParamsBuffer;
#else
__attribute__((section(".shared_params"))) tSharedParamsBuffer sharedParamsBuffer;
#endif

namespace {

uint16_t SharedParamsCalculateChecksum(void)
{
  uint16_t sum = 0U;
  const uint32_t id = sharedParamsBuffer.identifier;
  for (uint32_t shift = 0U; shift < 32U; shift += 8U)
  {
    sum = (uint16_t)(sum + (uint8_t)(id >> shift));
  }
  for (uint32_t i = 0U; i < SHARED_PARAMS_CFG_BUFFER_DATA_LEN; ++i)
  {
    sum = (uint16_t)(sum + sharedParamsBuffer.data[i]);
  }
  return (uint16_t)(0U - sum);
}

bool SharedParamsVerifyChecksum(void)
{
  return sharedParamsBuffer.checksum == SharedParamsCalculateChecksum();
}

void SharedParamsWriteChecksum(void)
{
  sharedParamsBuffer.checksum = SharedParamsCalculateChecksum();
}

bool SharedParamsValidateBuffer(void)
{
  /* The identifier first: the checksum is only worth computing for a matching one. */
  return (sharedParamsBuffer.identifier == SHARED_PARAMS_BUFFER_ID) && SharedParamsVerifyChecksum();
}

} /* namespace */

void SharedParamsInit(void)
{
  if (SharedParamsValidateBuffer())
  {
    return;
  }
  sharedParamsBuffer.identifier = SHARED_PARAMS_BUFFER_ID;
  for (uint32_t i = 0U; i < SHARED_PARAMS_CFG_BUFFER_DATA_LEN; ++i)
  {
    sharedParamsBuffer.data[i] = 0U;
  }
  SharedParamsWriteChecksum();
}

bool SharedParamsReadByIndex(uint32_t idx, uint8_t *value)
{
  if (!SharedParamsValidateBuffer() || (idx >= SHARED_PARAMS_CFG_BUFFER_DATA_LEN) || (value == nullptr))
  {
    return false;
  }
  *value = sharedParamsBuffer.data[idx];
  return true;
}

bool SharedParamsWriteByIndex(uint32_t idx, uint8_t value)
{
  if (!SharedParamsValidateBuffer() || (idx >= SHARED_PARAMS_CFG_BUFFER_DATA_LEN))
  {
    return false;
  }
  sharedParamsBuffer.data[idx] = value;
  SharedParamsWriteChecksum();
  return true;
}
