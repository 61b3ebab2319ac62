/* The STM32 families the ports serve. A port folder's family.h sets KVR_STM32_FAMILY to one
 * of these before any HAL header is included. */
#ifndef KVR_STM32_FAMILY_H
#define KVR_STM32_FAMILY_H

#define KVR_STM32_F0 (0)
#define KVR_STM32_G0 (1)
#define KVR_STM32_F1 (2)
#define KVR_STM32_F2 (3)
#define KVR_STM32_F3 (4)
#define KVR_STM32_F4 (5)
#define KVR_STM32_L4 (6)
#define KVR_STM32_F7 (7)

#endif /* KVR_STM32_FAMILY_H */
