/* The STM32 HAL flash calls the ports make, with each family's type codes. The erase request
 * carries the fields of every family; each family reads only its own (sectors: F2, F4, F7;
 * page address: F0, F1, F3; page index: G0; bank and page index: L4). */
#ifndef KVR_STM32_HAL_FLASH_H
#define KVR_STM32_HAL_FLASH_H

#include "stm32_hal_def.h"
#include "stm32_family.h"

#if (KVR_STM32_FAMILY == KVR_STM32_G0)
#define FLASH_TYPEPROGRAM_DOUBLEWORD (1U)
#define FLASH_TYPEERASE_PAGES        (2U)
#elif (KVR_STM32_FAMILY == KVR_STM32_L4)
#define FLASH_TYPEPROGRAM_DOUBLEWORD (0U)
#define FLASH_TYPEERASE_PAGES        (0U)
#define FLASH_FLAG_OPTVERR           (0x00008000U)
#elif (KVR_STM32_FAMILY == KVR_STM32_F2) || (KVR_STM32_FAMILY == KVR_STM32_F4) || (KVR_STM32_FAMILY == KVR_STM32_F7)
#define FLASH_TYPEPROGRAM_BYTE     (0U)
#define FLASH_TYPEPROGRAM_HALFWORD (1U)
#define FLASH_TYPEPROGRAM_WORD     (2U)
#define FLASH_TYPEERASE_SECTORS    (0U)
#define FLASH_VOLTAGE_RANGE_1      (0U) /* 1.8-2.1 V: byte parallelism */
#define FLASH_VOLTAGE_RANGE_2      (1U) /* 2.1-2.7 V: half-word */
#define FLASH_VOLTAGE_RANGE_3      (2U) /* 2.7-3.6 V: word */
#else /* F0, F1, F3 */
#define FLASH_TYPEPROGRAM_HALFWORD   (1U)
#define FLASH_TYPEPROGRAM_WORD       (2U)
#define FLASH_TYPEPROGRAM_DOUBLEWORD (3U)
#define FLASH_TYPEERASE_PAGES        (0U)
#endif

#define FLASH_BANK_1 (1U)
#define FLASH_BANK_2 (2U)

typedef struct
{
  uint32_t TypeErase;
  uint32_t Banks;
  uint32_t Sector;       /* F2, F4, F7 */
  uint32_t NbSectors;    /* F2, F4, F7 */
  uint32_t VoltageRange; /* F2, F4, F7 */
  uint32_t PageAddress;  /* F0, F1, F3 */
  uint32_t Page;         /* G0, L4: page index */
  uint32_t NbPages;      /* F0, F1, F3, G0, L4 */
} FLASH_EraseInitTypeDef;

HAL_StatusTypeDef HAL_FLASH_Unlock(void);
HAL_StatusTypeDef HAL_FLASH_Lock(void);
/* Programs one unit (a word, or a double word on G0 and L4) at `Address`. */
HAL_StatusTypeDef HAL_FLASH_Program(uint32_t TypeProgram, uint32_t Address, uint64_t Data);
/* Erases what the request names; on failure *SectorError names the failing unit. */
HAL_StatusTypeDef HAL_FLASHEx_Erase(FLASH_EraseInitTypeDef *pEraseInit, uint32_t *SectorError);

/* F7: true when the option bytes select the dual-bank mode (nDBANK clear), in which the sector
 * numbers name other places than in the single-bank map; false on every other family. */
bool Stm32FlashDualBankMode(void);

#endif /* KVR_STM32_HAL_FLASH_H */
