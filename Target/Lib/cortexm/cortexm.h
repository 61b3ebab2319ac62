/* Cortex-M core registers (SysTick, SCB) and the few core operations the ports use. */
#ifndef KVR_CORTEXM_H
#define KVR_CORTEXM_H

#include "kvr_mem.h"

namespace cm {

/* SysTick timer. */
constexpr kvr_addr SYST_CSR = 0xE000E010U;  /* control and status */
constexpr kvr_addr SYST_RVR = 0xE000E014U;  /* reload value */
constexpr kvr_addr SYST_CVR = 0xE000E018U;  /* current value */
constexpr kvr_int32u SYST_CSR_ENABLE    = 1U << 0;
constexpr kvr_int32u SYST_CSR_TICKINT   = 1U << 1;
constexpr kvr_int32u SYST_CSR_CLKSOURCE = 1U << 2;  /* 1: processor clock */
constexpr kvr_int32u SYST_CSR_COUNTFLAG = 1U << 16; /* a wrap since the last read; read clears */
constexpr kvr_int32u SYST_RVR_MAX       = 0x00FFFFFFU;

/* System control block. */
constexpr kvr_addr SCB_VTOR  = 0xE000ED08U;  /* vector table offset (not on Cortex-M0) */
constexpr kvr_addr SCB_AIRCR = 0xE000ED0CU;
constexpr kvr_int32u SCB_AIRCR_VECTKEY     = 0x05FAU << 16;
constexpr kvr_int32u SCB_AIRCR_SYSRESETREQ = 1U << 2;

inline kvr_int32u Reg(kvr_addr addr) { return MemRead32(addr); }
inline void SetReg(kvr_addr addr, kvr_int32u value) { MemWrite32(addr, value); }

} /* namespace cm */

/* Set and clear the processor's global interrupt mask (PRIMASK). */
void CmIrqDisable(void);
void CmIrqEnable(void);
/* True while interrupts are masked. */
bool CmIrqMasked(void);
/* Requests a system reset; does not return. */
[[noreturn]] void CmSystemReset(void);
/* Calls the program entry at `entry` (a Thumb address); returns only on the host, never on
 * the chip. */
void CmCallEntry(kvr_addr entry);

#endif /* KVR_CORTEXM_H */
