/* Basic types of the bootloader. Every port's types.h carries exactly these definitions by
 * including this header, so core, ports and boards agree on every size. */
#ifndef KVR_TYPES_H
#define KVR_TYPES_H

#include <stdint.h>

#define KVR_TRUE  (1U)
#define KVR_FALSE (0U)
#define KVR_NULL  (nullptr)

typedef uint8_t  kvr_bool;   /* exactly KVR_TRUE or KVR_FALSE */
typedef char     kvr_char;
typedef uint32_t kvr_addr;
typedef uint8_t  kvr_int8u;
typedef int8_t   kvr_int8s;
typedef uint16_t kvr_int16u;
typedef int16_t  kvr_int16s;
typedef uint32_t kvr_int32u;
typedef int32_t  kvr_int32s;
typedef uint64_t kvr_int64u;
typedef int64_t  kvr_int64s;

#endif /* KVR_TYPES_H */
