/* STM32-E407 SD glue: the card on SDIO (PC8-PC11 data, PC12 clock, PD2 command), identified
 * on a 1-bit bus and then run on 4 bits, with the HAL's polled block transfers. The board
 * has no card-detect input: a missing card shows as a failed HAL_SD_Init. */
#include "bsp_driver_sd.h"
#include "stm32_board.h"

namespace rcc = stm32::rcc_f2f4f7;

SD_HandleTypeDef hsd;

namespace {
/* SDIO_CK = 48 MHz domain / (3 + 2). */
constexpr uint32_t kClockDiv = 3U;
/* Data 0 to 3 and clock on port C, command on port D: SDIO function, very high speed. */
constexpr LL_GPIO_InitTypeDef kSdioPin(uint32_t pins)
{
  return {pins, LL_GPIO_MODE_ALTERNATE, LL_GPIO_SPEED_FREQ_VERY_HIGH, LL_GPIO_OUTPUT_PUSHPULL, LL_GPIO_PULL_NO,
          12U};
}
constexpr tStm32PinSetup kSdioPins[] = {
  {GPIOC_BASE, kSdioPin(GPIO_PIN_8 | GPIO_PIN_9 | GPIO_PIN_10 | GPIO_PIN_11 | GPIO_PIN_12)},
  {GPIOD_BASE, kSdioPin(GPIO_PIN_2)},
};
} /* namespace */

uint8_t BSP_SD_Init(void)
{
  hsd.Instance = SDIO;
  hsd.Init.ClockEdge = SDIO_CLOCK_EDGE_RISING;
  hsd.Init.ClockBypass = SDIO_CLOCK_BYPASS_DISABLE;
  hsd.Init.ClockPowerSave = SDIO_CLOCK_POWER_SAVE_DISABLE;
  hsd.Init.BusWide = SDIO_BUS_WIDE_1B;
  hsd.Init.HardwareFlowControl = SDIO_HARDWARE_FLOW_CONTROL_DISABLE;
  hsd.Init.ClockDiv = kClockDiv;
  if (BSP_SD_IsDetected() != SD_PRESENT)
  {
    return MSD_ERROR;
  }
  const HAL_StatusTypeDef status = HAL_SD_Init(&hsd);
  if (status != HAL_OK)
  {
    return (uint8_t)status;
  }
  if (HAL_SD_ConfigWideBusOperation(&hsd, SDIO_BUS_WIDE_4B) != HAL_OK)
  {
    return MSD_ERROR;
  }
  return MSD_OK;
}

uint8_t BSP_SD_ReadBlocks(uint32_t *pData, uint32_t ReadAddr, uint32_t NumOfBlocks, uint32_t Timeout)
{
  return (HAL_SD_ReadBlocks(&hsd, (uint8_t *)pData, ReadAddr, NumOfBlocks, Timeout) == HAL_OK) ? MSD_OK : MSD_ERROR;
}

uint8_t BSP_SD_WriteBlocks(uint32_t *pData, uint32_t WriteAddr, uint32_t NumOfBlocks, uint32_t Timeout)
{
  return (HAL_SD_WriteBlocks(&hsd, (uint8_t *)pData, WriteAddr, NumOfBlocks, Timeout) == HAL_OK) ? MSD_OK : MSD_ERROR;
}

uint8_t BSP_SD_GetCardState(void)
{
  return (HAL_SD_GetCardState(&hsd) == HAL_SD_CARD_TRANSFER) ? SD_TRANSFER_OK : SD_TRANSFER_BUSY;
}

void BSP_SD_GetCardInfo(HAL_SD_CardInfoTypeDef *CardInfo)
{
  (void)HAL_SD_GetCardInfo(&hsd, CardInfo);
}

uint8_t BSP_SD_IsDetected(void)
{
  return SD_PRESENT;
}

void HAL_SD_MspInit(SD_HandleTypeDef *handle)
{
  (void)handle;
  LL_APB2_GRP1_EnableClock(rcc::APB2ENR_SDIOEN);
  LL_AHB1_GRP1_EnableClock(rcc::AHB1ENR_GPIOEN(2U) | rcc::AHB1ENR_GPIOEN(3U));
  for (const tStm32PinSetup &p : kSdioPins)
  {
    (void)LL_GPIO_Init(Stm32Port(p.port), &p.init);
  }
}
