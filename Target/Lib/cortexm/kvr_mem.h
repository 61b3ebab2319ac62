/* Memory by address. Code that reads or writes memory through a kvr_addr (flash contents,
 * CpuMemCopy, vector tables, shared RAM, peripheral registers) uses these helpers. On the
 * chip they are plain volatile loads and stores; on the host they translate the simulated
 * chip's memory onto host buffers and pass every other address through. */
#ifndef KVR_MEM_H
#define KVR_MEM_H

#include "kvr_byte_order.h"
#include "kvr_lib_types.h"

#if defined(KVR_HOST_BUILD)

kvr_int8u  MemRead8(kvr_addr addr);
kvr_int16u MemRead16(kvr_addr addr);
kvr_int32u MemRead32(kvr_addr addr);
void       MemWrite8(kvr_addr addr, kvr_int8u value);
void       MemWrite16(kvr_addr addr, kvr_int16u value);
void       MemWrite32(kvr_addr addr, kvr_int32u value);
/* The address of an object as the chip would see it; refuses an address above 4 GiB. */
kvr_addr   MemAddrOf(const volatile void *object);

#else

inline kvr_int8u  MemRead8(kvr_addr addr) { return *reinterpret_cast<const volatile kvr_int8u *>(addr); }
inline kvr_int16u MemRead16(kvr_addr addr) { return *reinterpret_cast<const volatile kvr_int16u *>(addr); }
inline kvr_int32u MemRead32(kvr_addr addr) { return *reinterpret_cast<const volatile kvr_int32u *>(addr); }
inline void MemWrite8(kvr_addr addr, kvr_int8u value) { *reinterpret_cast<volatile kvr_int8u *>(addr) = value; }
inline void MemWrite16(kvr_addr addr, kvr_int16u value) { *reinterpret_cast<volatile kvr_int16u *>(addr) = value; }
inline void MemWrite32(kvr_addr addr, kvr_int32u value) { *reinterpret_cast<volatile kvr_int32u *>(addr) = value; }
inline kvr_addr MemAddrOf(const volatile void *object) { return reinterpret_cast<kvr_addr>(object); }

#endif

/* A 32-bit little-endian value assembled from bytes, for any alignment. */
inline kvr_int32u MemReadUnaligned32(kvr_addr addr)
{
  const kvr_int8u bytes[4] = {MemRead8(addr), MemRead8(addr + 1U), MemRead8(addr + 2U), MemRead8(addr + 3U)};
  return LeGet32(bytes);
}

#endif /* KVR_MEM_H */
