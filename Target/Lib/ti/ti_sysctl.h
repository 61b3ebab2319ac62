/* TI system control: clock tree and peripheral clock gating (the driver library calls the
 * boards and ports make). */
#ifndef KVR_TI_SYSCTL_H
#define KVR_TI_SYSCTL_H

#include "kvr_lib_types.h"

/* SysCtlClockSet configuration: RCC field layout (system divider, PLL use, crystal, source). */
constexpr kvr_int32u SYSCTL_SYSDIV_4   = 0x01C00000U;
constexpr kvr_int32u SYSCTL_USE_PLL    = 0x00000000U;
constexpr kvr_int32u SYSCTL_USE_OSC    = 0x00003800U;
constexpr kvr_int32u SYSCTL_OSC_MAIN   = 0x00000000U;
constexpr kvr_int32u SYSCTL_OSC_INT    = 0x00000010U;
constexpr kvr_int32u SYSCTL_XTAL_8MHZ  = 0x00000380U;
constexpr kvr_int32u SYSCTL_XTAL_16MHZ = 0x00000540U;

/* Peripheral identifiers: bits 31:28 select the gating register (0-2), the rest is its mask;
 * selectors 3-5 name the same registers' bits 31:28, given in bits 3:0. */
constexpr kvr_int32u SYSCTL_PERIPH_UART0 = 0x10000001U;
constexpr kvr_int32u SYSCTL_PERIPH_SSI0  = 0x10000010U;
constexpr kvr_int32u SYSCTL_PERIPH_GPIOA = 0x20000001U;
constexpr kvr_int32u SYSCTL_PERIPH_GPIOB = 0x20000002U;
constexpr kvr_int32u SYSCTL_PERIPH_GPIOC = 0x20000004U;
constexpr kvr_int32u SYSCTL_PERIPH_GPIOD = 0x20000008U;
constexpr kvr_int32u SYSCTL_PERIPH_GPIOE = 0x20000010U;
constexpr kvr_int32u SYSCTL_PERIPH_GPIOF = 0x20000020U;
constexpr kvr_int32u SYSCTL_PERIPH_GPIOG = 0x20000040U;
/* The Ethernet MAC (RCGC2 bit 28) and its PHY (bit 30) together. */
constexpr kvr_int32u SYSCTL_PERIPH_ETH   = 0x50000005U;

/* Offset of a peripheral's gating (and reset) register from the first one, and its bits. */
constexpr kvr_int32u SysCtlPeripheralRegOffset(kvr_int32u peripheral) { return ((peripheral >> 28) % 3U) * 4U; }
constexpr kvr_int32u SysCtlPeripheralMask(kvr_int32u peripheral)
{
  return ((peripheral >> 28) >= 3U) ? ((peripheral & 0xFU) << 28) : (peripheral & 0x0FFFFFFFU);
}
static_assert(SysCtlPeripheralMask(SYSCTL_PERIPH_ETH) == 0x50000000U, "EMAC0 and EPHY0 in RCGC2");
static_assert(SysCtlPeripheralRegOffset(SYSCTL_PERIPH_ETH) == 8U, "EMAC0 and EPHY0 in RCGC2");

void       SysCtlClockSet(kvr_int32u config);
kvr_int32u SysCtlClockGet(void);
void       SysCtlPeripheralEnable(kvr_int32u peripheral);
/* Holds the peripheral in reset for a moment and releases it. */
void       SysCtlPeripheralReset(kvr_int32u peripheral);
void       SysCtlDelay(kvr_int32u loops);
/* Requests a system reset; does not return. */
[[noreturn]] void SysCtlReset(void);

#endif /* KVR_TI_SYSCTL_H */
