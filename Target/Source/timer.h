/* Port operations: the polled millisecond timer. */
#ifndef KVR_TIMER_H
#define KVR_TIMER_H

void       TimerInit(void);
void       TimerUpdate(void);
kvr_int32u TimerGet(void);
void       TimerReset(void);

#endif /* KVR_TIMER_H */
