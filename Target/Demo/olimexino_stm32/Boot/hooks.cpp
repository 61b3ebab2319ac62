/* Olimexino-STM32 board hooks: the firmware file on the SD card. */
#include "file_hooks.h"

const kvr_char firmwareFilename[] = "/userapp_olimexino_stm32.srec";
