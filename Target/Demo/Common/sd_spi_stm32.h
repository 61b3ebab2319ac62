/* The STM32 boards' SD card interface for the SPI-mode card driver (sd_spi.h): one SPI
 * peripheral as master, 8-bit, mode 0, software slave select, and a card-select output.
 * Each board gives its peripheral, clocks, pins and the two clock rates as one table. */
#ifndef KVR_SD_SPI_STM32_H
#define KVR_SD_SPI_STM32_H

#include "stm32_board.h"
#include "stm32_ll_spi.h"

struct tStm32SdSpi {
  kvr_addr spi;                 /* SPIx_BASE */
  tStm32Clock clocks[3];        /* the peripheral and its ports, switched on in power-up */
  kvr_int8u clock_count;
  tStm32PinSetup select;        /* card select: push-pull output, low = selected */
  tStm32PinSetup bus[2];        /* clock, data in and data out for the peripheral */
  kvr_int8u bus_count;
  tStm32PinSetup data_out_gpio; /* data out as a plain output, for the initial clock train */
  tStm32PinSetup data_out_spi;  /* data out back to the peripheral */
  uint32_t slow_prescaler;      /* LL_SPI_BAUDRATEPRESCALER_x: at most 400 kHz */
  uint32_t fast_prescaler;
};

/* ---- supplied by the board ---- */
extern const tStm32SdSpi sdSpiBoard;

#endif /* KVR_SD_SPI_STM32_H */
