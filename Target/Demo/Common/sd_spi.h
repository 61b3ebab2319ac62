/* SD card in SPI mode behind the FatFs disk layer, shared by the boards that reach their
 * card over an SPI peripheral. The card protocol is here; each board supplies the few
 * hardware steps below (peripheral, pins, card select, one-byte exchange) in its own
 * lib/fatfs/mmc.cpp. */
#ifndef KVR_SD_SPI_H
#define KVR_SD_SPI_H

#include "diskio.h"

/* Card-specific disk-control commands of FatFs, where its disk header leaves them out. */
#ifndef MMC_GET_TYPE
#define MMC_GET_TYPE   10  /* BYTE: card type flags */
#define MMC_GET_CSD    11  /* 16 bytes: CSD register */
#define MMC_GET_CID    12  /* 16 bytes: CID register */
#define MMC_GET_OCR    13  /* 4 bytes: OCR register */
#define MMC_GET_SDSTAT 14  /* 64 bytes: SD status */
#endif

/* ---- supplied by the board ---- */
/* Clocks of the peripheral and its ports on, card select an output driven high, clock and
 * data pins to the peripheral, peripheral set up at the slow (initialisation) clock and
 * enabled. */
void SdSpiPowerOn(void);
/* The peripheral again with the fast clock, all else unchanged. */
void SdSpiSetMaxSpeed(void);
/* Card select: true drives it low (card selected). */
void SdSpiSelectLine(bool selected);
/* Data-out pin as a GPIO output driven high (true) or back to its peripheral (false). */
void SdSpiDataOutForcedHigh(bool forced);
/* Sends one byte and returns the byte received at the same time. */
BYTE SdSpiExchange(BYTE data);
/* Sends one byte of the initial clock train (received byte not needed). */
void SdSpiClockTrainByte(void);
/* Watchdog service inside the waits (empty where the board does not serve one there). */
void SdSpiService(void);

#endif /* KVR_SD_SPI_H */
