/* Integer types of the FAT file system layer, fixed in width on every build. */
#ifndef FF_INTEGER_H
#define FF_INTEGER_H

#include <stdint.h>

typedef int            INT;
typedef unsigned int   UINT;
typedef unsigned char  BYTE;
typedef int16_t        SHORT;
typedef uint16_t       WORD;
typedef uint16_t       WCHAR;
typedef int32_t        LONG;
typedef uint32_t       DWORD;

#endif /* FF_INTEGER_H */
