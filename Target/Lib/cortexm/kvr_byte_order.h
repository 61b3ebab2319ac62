/* Little-endian byte order: 32-bit values taken from and put into bytes at any alignment
 * (packet fields, flash words, CAN data registers). */
#ifndef KVR_BYTE_ORDER_H
#define KVR_BYTE_ORDER_H

#include "kvr_lib_types.h"

/* The value of bytes[0..3], bytes[0] the least significant. */
inline kvr_int32u LeGet32(const kvr_int8u *bytes)
{
  return (kvr_int32u)bytes[0] | ((kvr_int32u)bytes[1] << 8) | ((kvr_int32u)bytes[2] << 16) |
         ((kvr_int32u)bytes[3] << 24);
}

/* `value` into bytes[0..3], the least significant byte first. */
inline void LePut32(kvr_int8u *bytes, kvr_int32u value)
{
  bytes[0] = (kvr_int8u)value;
  bytes[1] = (kvr_int8u)(value >> 8);
  bytes[2] = (kvr_int8u)(value >> 16);
  bytes[3] = (kvr_int8u)(value >> 24);
}

#endif /* KVR_BYTE_ORDER_H */
