/* Shared parameter buffer: 64 bytes of RAM at a fixed address through which a user program
 * hands values to its bootloader across a software reset. Compiled unchanged into both
 * images of a board; the bootloader reads, the user program writes. */
#ifndef KVR_SHARED_PARAMS_H
#define KVR_SHARED_PARAMS_H

#include <stdint.h>

/* Marks a buffer that has been set up; the same value in both images of a board. */
#define SHARED_PARAMS_BUFFER_ID (0xCE42E7A2U)
/* Parameter bytes, one per index. */
#define SHARED_PARAMS_CFG_BUFFER_DATA_LEN (56U)

typedef struct t_shared_params_buffer
{
  uint32_t identifier;
  uint8_t  data[SHARED_PARAMS_CFG_BUFFER_DATA_LEN];
  uint16_t checksum;
  uint8_t  padding[2];
} tSharedParamsBuffer;

static_assert(sizeof(tSharedParamsBuffer) == 64U, "the shared parameter buffer is 64 bytes");

/* Makes the buffer valid: a valid buffer is left as it is, anything else becomes all zeros. */
void SharedParamsInit(void);
/* Reads parameter `idx`; false (and nothing stored) for an invalid buffer, an index of 56 or
 * more, or a null `value`. */
bool SharedParamsReadByIndex(uint32_t idx, uint8_t *value);
/* Writes parameter `idx` and its checksum; false and no change for an invalid buffer or an
 * index of 56 or more. */
bool SharedParamsWriteByIndex(uint32_t idx, uint8_t value);

/* The one instance, for tests and the start-up code's placement. */
extern tSharedParamsBuffer sharedParamsBuffer;

#endif /* KVR_SHARED_PARAMS_H */
