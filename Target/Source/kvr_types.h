/* Basic types of the bootloader. Every port's types.h carries exactly these definitions by
 * including this header, so core, ports and boards agree on every size. The fixed-width
 * types are the platform layer's (Target/Lib/cortexm/kvr_lib_types.h). */
#ifndef KVR_TYPES_H
#define KVR_TYPES_H

#include <stdint.h>

#include "kvr_lib_types.h"

#define KVR_TRUE  (1U)
#define KVR_FALSE (0U)
#define KVR_NULL  (nullptr)

typedef uint8_t  kvr_bool;   /* exactly KVR_TRUE or KVR_FALSE */
typedef char     kvr_char;

#endif /* KVR_TYPES_H */
