/* The STM32-E407 card on SDIO behind the FatFs SD template: the board glue the template
 * calls, and the template's disk operations the disk layer forwards to. */
#ifndef KVR_BSP_DRIVER_SD_H
#define KVR_BSP_DRIVER_SD_H

#include "diskio.h"
#include "stm32_hal_sd.h"

#define MSD_OK    ((uint8_t)0x00)
#define MSD_ERROR ((uint8_t)0x01)
#define SD_PRESENT ((uint8_t)0x01)
#define SD_TRANSFER_OK ((uint8_t)0x00)
#define SD_TRANSFER_BUSY ((uint8_t)0x01)

extern SD_HandleTypeDef hsd;

uint8_t BSP_SD_Init(void);
uint8_t BSP_SD_ReadBlocks(uint32_t *pData, uint32_t ReadAddr, uint32_t NumOfBlocks, uint32_t Timeout);
uint8_t BSP_SD_WriteBlocks(uint32_t *pData, uint32_t WriteAddr, uint32_t NumOfBlocks, uint32_t Timeout);
uint8_t BSP_SD_GetCardState(void);
void BSP_SD_GetCardInfo(HAL_SD_CardInfoTypeDef *CardInfo);
uint8_t BSP_SD_IsDetected(void);

/* The template's operations on logical unit `lun` (0 only). */
DSTATUS SD_initialize(BYTE lun);
DSTATUS SD_status(BYTE lun);
DRESULT SD_read(BYTE lun, BYTE *buff, DWORD sector, UINT count);
DRESULT SD_write(BYTE lun, const BYTE *buff, DWORD sector, UINT count);
DRESULT SD_ioctl(BYTE lun, BYTE cmd, void *buff);

#endif /* KVR_BSP_DRIVER_SD_H */
