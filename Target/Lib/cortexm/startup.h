/* Start-up shared by the boards that carry their own vector table: the C run-time set-up
 * between reset and main, and the symbols of the linker script it relies on. */
#ifndef KVR_STARTUP_H
#define KVR_STARTUP_H

#include "kvr_lib_types.h"

extern "C" {
/* Placed by cmake/cortexm.ld. */
extern kvr_int32u __data_load__[];
extern kvr_int32u __data_start__[];
extern kvr_int32u __data_end__[];
extern kvr_int32u __bss_start__[];
extern kvr_int32u __bss_end__[];
extern kvr_int32u __stack_top__[];

/* Start entry of an image's reset vector: loads the stack pointer with the end of the stack
 * area (a bootloader that calls a user program's entry does not load it) and continues in
 * Reset_Handler. */
void reset_handler(void);

/* Copies initialised data from flash, clears the zero-initialised data and calls the
 * board's main. Expects the stack pointer to be set already (by the core from vector word 0,
 * or by a board's reset handler). Never returns. */
[[noreturn]] void Reset_Handler(void);
}

/* The board's main, called once by Reset_Handler. */
int main(void);

#endif /* KVR_STARTUP_H */
