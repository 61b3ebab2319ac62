/* The STM32 HAL PCD calls the USB device glue makes, with their types and call-backs. Two
 * implementations: stm32_hal_pcd_usb.cpp for the full-speed device controller with packet
 * memory (F1, F3) and stm32_hal_pcd_otg.cpp for the OTG full-speed core (F4, F7); a build
 * links one. Everything is polled: HAL_PCD_IRQHandler works off every pending event and calls
 * the call-backs from inside. */
#ifndef KVR_STM32_HAL_PCD_H
#define KVR_STM32_HAL_PCD_H

#include <stdint.h>

#include "stm32_hal_def.h"
#include "stm32_otg_regs.h"
#include "stm32_usb_regs.h"

#define USB_BASE               (::stm32::usbfs::USB_REG_BASE) /* full-speed device controller */
#define USB_OTG_FS_PERIPH_BASE (::stm32::otg::USB_OTG_FS_BASE) /* OTG full-speed core */

#define PCD_SPEED_HIGH        (0U)
#define PCD_SPEED_FULL        (2U)
#define PCD_PHY_EMBEDDED      (2U)
#define PCD_SNG_BUF           (0U)
#define PCD_DBL_BUF           (1U)
#define EP_MPS_64             (0U)
#define EP_MPS_32             (1U)
#define EP_MPS_16             (2U)
#define EP_MPS_8              (3U)
#define EP_TYPE_CTRL          (0U)
#define EP_TYPE_ISOC          (1U)
#define EP_TYPE_BULK          (2U)
#define EP_TYPE_INTR          (3U)
#define PCD_EP_COUNT          (16U)

typedef struct
{
  uint32_t dev_endpoints;   /* endpoints the controller serves, endpoint 0 included */
  uint32_t speed;           /* PCD_SPEED_FULL */
  uint32_t dma_enable;
  uint32_t ep0_mps;
  uint32_t phy_itface;
  uint32_t Sof_enable;
  uint32_t low_power_enable;
  uint32_t lpm_enable;
  uint32_t battery_charging_enable;
  uint32_t vbus_sensing_enable;
  uint32_t use_dedicated_ep1;
} PCD_InitTypeDef;

typedef struct
{
  uint8_t  num;
  uint8_t  is_in;
  uint8_t  is_stall;
  uint8_t  type;
  uint16_t pmaadress;    /* full-speed device: buffer offset in packet memory */
  uint16_t tx_fifo_num;  /* OTG: transmit FIFO of an IN endpoint */
  uint32_t maxpacket;
  uint8_t *xfer_buff;    /* next byte to move */
  uint32_t xfer_len;     /* bytes of the transfer still to move */
  uint32_t xfer_count;   /* bytes moved so far */
  uint32_t xfer_size;    /* bytes the transfer was started with (OUT: room in xfer_buff) */
  uint8_t  is_open;
} PCD_EPTypeDef;

typedef enum
{
  HAL_PCD_STATE_RESET = 0x00U,
  HAL_PCD_STATE_READY = 0x01U,
  HAL_PCD_STATE_ERROR = 0x02U,
  HAL_PCD_STATE_BUSY = 0x03U,
} PCD_StateTypeDef;

typedef struct
{
  uint32_t Instance;        /* base address of the controller */
  PCD_InitTypeDef Init;
  uint8_t  USB_Address;     /* full-speed device: address applied after the status stage */
  PCD_EPTypeDef IN_ep[PCD_EP_COUNT];
  PCD_EPTypeDef OUT_ep[PCD_EP_COUNT];
  PCD_StateTypeDef State;
  uint32_t Setup[12];       /* the last SETUP packet, 8 bytes from the start */
  void *pData;              /* the USB device core's handle */
} PCD_HandleTypeDef;

HAL_StatusTypeDef HAL_PCD_Init(PCD_HandleTypeDef *hpcd);
HAL_StatusTypeDef HAL_PCD_DeInit(PCD_HandleTypeDef *hpcd);
HAL_StatusTypeDef HAL_PCD_Start(PCD_HandleTypeDef *hpcd);
HAL_StatusTypeDef HAL_PCD_Stop(PCD_HandleTypeDef *hpcd);
HAL_StatusTypeDef HAL_PCD_DevConnect(PCD_HandleTypeDef *hpcd);
HAL_StatusTypeDef HAL_PCD_DevDisconnect(PCD_HandleTypeDef *hpcd);
HAL_StatusTypeDef HAL_PCD_SetAddress(PCD_HandleTypeDef *hpcd, uint8_t address);
HAL_StatusTypeDef HAL_PCD_EP_Open(PCD_HandleTypeDef *hpcd, uint8_t ep_addr, uint16_t ep_mps, uint8_t ep_type);
HAL_StatusTypeDef HAL_PCD_EP_Close(PCD_HandleTypeDef *hpcd, uint8_t ep_addr);
/* Sends `len` bytes from `pBuf` (0 bytes: one zero-length packet). */
HAL_StatusTypeDef HAL_PCD_EP_Transmit(PCD_HandleTypeDef *hpcd, uint8_t ep_addr, uint8_t *pBuf, uint32_t len);
/* Arms an OUT endpoint to take up to `len` bytes into `pBuf`; bytes beyond that are dropped. */
HAL_StatusTypeDef HAL_PCD_EP_Receive(PCD_HandleTypeDef *hpcd, uint8_t ep_addr, uint8_t *pBuf, uint32_t len);
uint32_t          HAL_PCD_EP_GetRxCount(PCD_HandleTypeDef *hpcd, uint8_t ep_addr);
HAL_StatusTypeDef HAL_PCD_EP_SetStall(PCD_HandleTypeDef *hpcd, uint8_t ep_addr);
HAL_StatusTypeDef HAL_PCD_EP_ClrStall(PCD_HandleTypeDef *hpcd, uint8_t ep_addr);
void              HAL_PCD_IRQHandler(PCD_HandleTypeDef *hpcd);

/* Full-speed device controller: where an endpoint's buffer lies in packet memory. */
HAL_StatusTypeDef HAL_PCDEx_PMAConfig(PCD_HandleTypeDef *hpcd, uint16_t ep_addr, uint16_t ep_kind, uint32_t pmaadress);
/* OTG core: FIFO sizes in 32-bit words. */
HAL_StatusTypeDef HAL_PCDEx_SetRxFiFo(PCD_HandleTypeDef *hpcd, uint16_t size);
HAL_StatusTypeDef HAL_PCDEx_SetTxFiFo(PCD_HandleTypeDef *hpcd, uint8_t fifo, uint16_t size);

/* Clock and pins of the controller; empty unless the application defines them. */
void HAL_PCD_MspInit(PCD_HandleTypeDef *hpcd);
void HAL_PCD_MspDeInit(PCD_HandleTypeDef *hpcd);

/* Call-backs the application supplies. */
void HAL_PCD_SetupStageCallback(PCD_HandleTypeDef *hpcd);
void HAL_PCD_DataOutStageCallback(PCD_HandleTypeDef *hpcd, uint8_t epnum);
void HAL_PCD_DataInStageCallback(PCD_HandleTypeDef *hpcd, uint8_t epnum);
void HAL_PCD_SOFCallback(PCD_HandleTypeDef *hpcd);
void HAL_PCD_ResetCallback(PCD_HandleTypeDef *hpcd);
void HAL_PCD_SuspendCallback(PCD_HandleTypeDef *hpcd);
void HAL_PCD_ResumeCallback(PCD_HandleTypeDef *hpcd);
/* OTG core only. */
void HAL_PCD_ISOOUTIncompleteCallback(PCD_HandleTypeDef *hpcd, uint8_t epnum);
void HAL_PCD_ISOINIncompleteCallback(PCD_HandleTypeDef *hpcd, uint8_t epnum);
void HAL_PCD_ConnectCallback(PCD_HandleTypeDef *hpcd);
void HAL_PCD_DisconnectCallback(PCD_HandleTypeDef *hpcd);
/* Full-speed device controller only: the D+ pull-up is the board's (1 connect, 0 disconnect). */
void HAL_PCDEx_SetConnectionState(PCD_HandleTypeDef *hpcd, uint8_t state);

#endif /* KVR_STM32_HAL_PCD_H */
