/* Olimex STM32-P207 board hooks: the firmware file on the SD card. */
#include "file_hooks.h"

const kvr_char firmwareFilename[] = "/userapp_stm32f207.srec";
