/* The STM32 HAL tick, SysTick and NVIC calls the demo programs make, and the CMSIS system
 * reset. The HAL tick counts milliseconds in the SysTick interrupt: the program's
 * SysTick_Handler calls HAL_IncTick, once its TimerInit has switched the interrupt on. */
#ifndef KVR_STM32_HAL_CORTEX_H
#define KVR_STM32_HAL_CORTEX_H

#include <stdint.h>

#include "stm32_family.h"
#include "stm32_hal_def.h"

#ifndef KVR_STM32_FAMILY
#error "KVR_STM32_FAMILY is not set"
#endif

/* Exception numbers of the system handlers, counted as the NVIC calls count them. */
typedef enum
{
  MemoryManagement_IRQn = -12,
  BusFault_IRQn = -11,
  UsageFault_IRQn = -10,
  SVCall_IRQn = -5,
  DebugMonitor_IRQn = -4,
  PendSV_IRQn = -2,
  SysTick_IRQn = -1
} IRQn_Type;

#define NVIC_PRIORITYGROUP_4 (0x3U) /* 4 bits of pre-emption priority, none of sub-priority */
#define SYSTICK_CLKSOURCE_HCLK_DIV8 (0x0U)
#define SYSTICK_CLKSOURCE_HCLK      (0x4U)
#define TICK_INT_PRIORITY (0U)

/* Priority bits the NVIC implements: 2 on the Cortex-M0/M0+ chips, 4 on the others. */
#define STM32_NVIC_PRIO_BITS (((KVR_STM32_FAMILY == KVR_STM32_F0) || (KVR_STM32_FAMILY == KVR_STM32_G0)) ? 2U : 4U)

/* Priority the HAL tick runs at. */
extern uint32_t uwTickPrio;

/* HAL_Init and HAL_InitTick: stm32_hal.h. */
void HAL_IncTick(void);
/* SysTick reload `ticks` - 1, interrupt and counter on; 1 when `ticks` does not fit. */
uint32_t HAL_SYSTICK_Config(uint32_t ticks);
void HAL_SYSTICK_CLKSourceConfig(uint32_t source);
/* Calls HAL_SYSTICK_Callback, which does nothing unless the program supplies one. */
void HAL_SYSTICK_IRQHandler(void);
void HAL_SYSTICK_Callback(void);
void HAL_NVIC_SetPriorityGrouping(uint32_t group);
/* System handlers only (the programs use no peripheral interrupt). */
void HAL_NVIC_SetPriority(IRQn_Type irq, uint32_t preempt, uint32_t sub);

/* Requests a system reset and waits for it: AIRCR gets the key and SYSRESETREQ, and on the
 * Cortex-M3/M4/M7 keeps its priority grouping. */
[[noreturn]] void NVIC_SystemReset(void);

#endif /* KVR_STM32_HAL_CORTEX_H */
