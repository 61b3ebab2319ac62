/* Olimex STM32-P405 board hooks: the firmware file on the SD card. */
#include "file_hooks.h"

const kvr_char firmwareFilename[] = "/userapp_olimex_stm32p405.srec";
