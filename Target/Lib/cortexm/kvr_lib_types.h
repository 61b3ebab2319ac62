/* Fixed-width types of the platform layer. Target/Lib depends on nothing above it: its
 * headers include this one and <stdint.h>, never the core's headers or a port's. The core's
 * basic types (kvr_types.h) build on these. */
#ifndef KVR_LIB_TYPES_H
#define KVR_LIB_TYPES_H

#include <stdint.h>

typedef uint32_t kvr_addr; /* an address as the chip sees it */
typedef uint8_t  kvr_int8u;
typedef int8_t   kvr_int8s;
typedef uint16_t kvr_int16u;
typedef int16_t  kvr_int16s;
typedef uint32_t kvr_int32u;
typedef int32_t  kvr_int32s;
typedef uint64_t kvr_int64u;
typedef int64_t  kvr_int64s;

#endif /* KVR_LIB_TYPES_H */
