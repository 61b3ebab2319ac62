/* The ports' timer operations on the polled SysTick millisecond time base (systick_timer.h). */
#include "systick_timer.h"

void TimerInit(void) { systick_timer::Start(); }
void TimerReset(void) { systick_timer::Stop(); }
void TimerUpdate(void) { systick_timer::Update(); }
kvr_int32u TimerGet(void) { return systick_timer::Get(); }
