/* TI GPIO: pin direction, pad set-up and data access. */
#ifndef KVR_TI_GPIO_H
#define KVR_TI_GPIO_H

#include "kvr_lib_types.h"

constexpr kvr_int8u GPIO_PIN_0 = 0x01U;
constexpr kvr_int8u GPIO_PIN_1 = 0x02U;
constexpr kvr_int8u GPIO_PIN_2 = 0x04U;
constexpr kvr_int8u GPIO_PIN_3 = 0x08U;
constexpr kvr_int8u GPIO_PIN_4 = 0x10U;
constexpr kvr_int8u GPIO_PIN_5 = 0x20U;
constexpr kvr_int8u GPIO_PIN_6 = 0x40U;
constexpr kvr_int8u GPIO_PIN_7 = 0x80U;

constexpr kvr_int32u GPIO_DIR_MODE_IN  = 0x0U;
constexpr kvr_int32u GPIO_DIR_MODE_OUT = 0x1U;
constexpr kvr_int32u GPIO_DIR_MODE_HW  = 0x2U;

/* Drive strength and pad type; the type's bits are open drain, pull-up, pull-down, digital. */
constexpr kvr_int32u GPIO_STRENGTH_2MA = 0x1U;
constexpr kvr_int32u GPIO_STRENGTH_4MA = 0x2U;
constexpr kvr_int32u GPIO_STRENGTH_8MA = 0x4U;
constexpr kvr_int32u GPIO_PIN_TYPE_STD     = 0x8U;
constexpr kvr_int32u GPIO_PIN_TYPE_STD_WPU = 0xAU;
constexpr kvr_int32u GPIO_PIN_TYPE_STD_WPD = 0xCU;
constexpr kvr_int32u GPIO_PIN_TYPE_OD      = 0x9U;

void       GPIODirModeSet(kvr_addr port, kvr_int8u pins, kvr_int32u mode);
void       GPIOPadConfigSet(kvr_addr port, kvr_int8u pins, kvr_int32u strength, kvr_int32u type);
kvr_int32u GPIOPinRead(kvr_addr port, kvr_int8u pins);
void       GPIOPinWrite(kvr_addr port, kvr_int8u pins, kvr_int8u value);
void       GPIOPinTypeGPIOOutput(kvr_addr port, kvr_int8u pins);
void       GPIOPinTypeGPIOInput(kvr_addr port, kvr_int8u pins);
void       GPIOPinTypeUART(kvr_addr port, kvr_int8u pins);
void       GPIOPinTypeSSI(kvr_addr port, kvr_int8u pins);
/* Pins driven by the Ethernet PHY's LED outputs. */
void       GPIOPinTypeEthernetLED(kvr_addr port, kvr_int8u pins);

#endif /* KVR_TI_GPIO_H */
