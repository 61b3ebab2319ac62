/* The STM32 bootloader application around the core: the board set-up through the HAL (its
 * HAL_Init calls HAL_MspInit, so the pins are set up on the reset clock), the clock tree,
 * then the core's task loop for ever. The board's tables say what each step does. */
#include "stm32_board.h"

namespace {
void Init(void)
{
  (void)HAL_Init();
  SystemClock_Config();
}
} /* namespace */

void SystemClock_Config(void) { Stm32SystemClockConfig(boardClockTree); }
void HAL_MspInit(void) { Stm32MspInit(boardMsp); }
/* The last board code before the jump to the user program. */
void HAL_MspDeInit(void) { Stm32MspDeInit(boardMsp); }

int main(void)
{
  Init();
  BootInit();
  for (;;)
  {
    BootTask();
  }
}
