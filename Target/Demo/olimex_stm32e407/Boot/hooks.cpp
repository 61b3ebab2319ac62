/* Olimex STM32-E407 board hooks: the firmware file on the SD card. */
#include "file_hooks.h"

const kvr_char firmwareFilename[] = "/userapp_olimex_stm32e407.srec";
