/* Watchdog (computer operating properly) service. */
#ifndef KVR_COP_H
#define KVR_COP_H

void CopInit(void);
void CopService(void);

#endif /* KVR_COP_H */
