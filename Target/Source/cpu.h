/* Port operations: CPU control. Implemented once per chip family in the port folder. */
#ifndef KVR_CPU_H
#define KVR_CPU_H

void CpuInit(void);
void CpuStartUserProgram(void);
void CpuMemCopy(kvr_addr dest, kvr_addr src, kvr_int16u len);
void CpuIrqDisable(void);
void CpuIrqEnable(void);

#endif /* KVR_CPU_H */
