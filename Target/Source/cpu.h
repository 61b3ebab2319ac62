/* Port operations: CPU control. Implemented once per chip family in the port folder. */
#ifndef KVR_CPU_H
#define KVR_CPU_H

void CpuInit(void);
void CpuStartUserProgram(void);
void CpuMemCopy(kvr_addr dest, kvr_addr src, kvr_int16u len);
void CpuIrqDisable(void);
void CpuIrqEnable(void);

#if defined(BOOT_CPU_USER_PROGRAM_START_HOOK) && (BOOT_CPU_USER_PROGRAM_START_HOOK > 0)
/* Board hook: asked before a valid user program is started; KVR_FALSE keeps the bootloader. */
kvr_bool CpuUserProgramStartHook(void);
#endif

#endif /* KVR_CPU_H */
