/* Types and constants of the USB device core: the device handle, the class and descriptor
 * tables the application fills, and the request and descriptor codes of the USB standard
 * device framework. */
#ifndef KVR_USBD_DEF_H
#define KVR_USBD_DEF_H

#include <stddef.h>
#include <stdint.h>

/* Sizes the core is built for: one configuration, one interface, up to 16 endpoints per
 * direction, string descriptors built into a buffer of 512 bytes. */
#define USBD_MAX_NUM_INTERFACES    (1U)
#define USBD_MAX_NUM_CONFIGURATION (1U)
#define USBD_MAX_STR_DESC_SIZ      (512U)
#define USBD_EP_COUNT              (16U)
#define USB_MAX_EP0_SIZE           (64U)

/* Standard request codes (bRequest). */
#define USB_REQ_GET_STATUS        (0x00U)
#define USB_REQ_CLEAR_FEATURE     (0x01U)
#define USB_REQ_SET_FEATURE       (0x03U)
#define USB_REQ_SET_ADDRESS       (0x05U)
#define USB_REQ_GET_DESCRIPTOR    (0x06U)
#define USB_REQ_SET_DESCRIPTOR    (0x07U)
#define USB_REQ_GET_CONFIGURATION (0x08U)
#define USB_REQ_SET_CONFIGURATION (0x09U)
#define USB_REQ_GET_INTERFACE     (0x0AU)
#define USB_REQ_SET_INTERFACE     (0x0BU)
#define USB_REQ_SYNCH_FRAME       (0x0CU)

/* bmRequestType: direction bit 7, type bits 6:5, recipient bits 4:0. */
#define USB_REQ_DIR_MASK        (0x80U)
#define USB_REQ_TYPE_MASK       (0x60U)
#define USB_REQ_TYPE_STANDARD   (0x00U)
#define USB_REQ_TYPE_CLASS      (0x20U)
#define USB_REQ_TYPE_VENDOR     (0x40U)
#define USB_REQ_RECIPIENT_MASK  (0x1FU)
#define USB_REQ_RECIPIENT_DEVICE    (0x00U)
#define USB_REQ_RECIPIENT_INTERFACE (0x01U)
#define USB_REQ_RECIPIENT_ENDPOINT  (0x02U)

/* Descriptor types (high byte of wValue in GET_DESCRIPTOR). */
#define USB_DESC_TYPE_DEVICE              (0x01U)
#define USB_DESC_TYPE_CONFIGURATION       (0x02U)
#define USB_DESC_TYPE_STRING              (0x03U)
#define USB_DESC_TYPE_INTERFACE           (0x04U)
#define USB_DESC_TYPE_ENDPOINT            (0x05U)
#define USB_DESC_TYPE_DEVICE_QUALIFIER    (0x06U)
#define USB_DESC_TYPE_OTHER_SPEED_CONFIGURATION (0x07U)

/* String descriptor indexes the core serves from the descriptor table. */
#define USBD_IDX_LANGID_STR    (0x00U)
#define USBD_IDX_MFC_STR       (0x01U)
#define USBD_IDX_PRODUCT_STR   (0x02U)
#define USBD_IDX_SERIAL_STR    (0x03U)
#define USBD_IDX_CONFIG_STR    (0x04U)
#define USBD_IDX_INTERFACE_STR (0x05U)

/* Feature selectors. */
#define USB_FEATURE_EP_HALT       (0x00U)
#define USB_FEATURE_REMOTE_WAKEUP (0x01U)

/* Endpoint types as the low-level layer opens them. */
#define USBD_EP_TYPE_CTRL (0x00U)
#define USBD_EP_TYPE_ISOC (0x01U)
#define USBD_EP_TYPE_BULK (0x02U)
#define USBD_EP_TYPE_INTR (0x03U)

/* Device states. */
#define USBD_STATE_DEFAULT    (0x01U)
#define USBD_STATE_ADDRESSED  (0x02U)
#define USBD_STATE_CONFIGURED (0x03U)
#define USBD_STATE_SUSPENDED  (0x04U)

/* Stages of the control endpoint. */
#define USBD_EP0_IDLE       (0x00U)
#define USBD_EP0_SETUP      (0x01U)
#define USBD_EP0_DATA_IN    (0x02U)
#define USBD_EP0_DATA_OUT   (0x03U)
#define USBD_EP0_STATUS_IN  (0x04U)
#define USBD_EP0_STATUS_OUT (0x05U)
#define USBD_EP0_STALL      (0x06U)

#define LOBYTE(x) ((uint8_t)((x) & 0x00FFU))
#define HIBYTE(x) ((uint8_t)(((x) & 0xFF00U) >> 8U))

typedef enum
{
  USBD_OK = 0U,
  USBD_BUSY,
  USBD_EMEM,
  USBD_FAIL,
} USBD_StatusTypeDef;

typedef enum
{
  USBD_SPEED_HIGH = 0U,
  USBD_SPEED_FULL = 1U,
  USBD_SPEED_LOW  = 2U,
} USBD_SpeedTypeDef;

typedef struct usb_setup_req
{
  uint8_t  bmRequest;
  uint8_t  bRequest;
  uint16_t wValue;
  uint16_t wIndex;
  uint16_t wLength;
} USBD_SetupReqTypedef;

struct _USBD_HandleTypeDef;

/* A device class: its event call-backs and descriptor getters; a null slot is not used. */
typedef struct _Device_cb
{
  uint8_t (*Init)(struct _USBD_HandleTypeDef *pdev, uint8_t cfgidx);
  uint8_t (*DeInit)(struct _USBD_HandleTypeDef *pdev, uint8_t cfgidx);
  uint8_t (*Setup)(struct _USBD_HandleTypeDef *pdev, USBD_SetupReqTypedef *req);
  uint8_t (*EP0_TxSent)(struct _USBD_HandleTypeDef *pdev);
  uint8_t (*EP0_RxReady)(struct _USBD_HandleTypeDef *pdev);
  uint8_t (*DataIn)(struct _USBD_HandleTypeDef *pdev, uint8_t epnum);
  uint8_t (*DataOut)(struct _USBD_HandleTypeDef *pdev, uint8_t epnum);
  uint8_t (*SOF)(struct _USBD_HandleTypeDef *pdev);
  uint8_t (*IsoINIncomplete)(struct _USBD_HandleTypeDef *pdev, uint8_t epnum);
  uint8_t (*IsoOUTIncomplete)(struct _USBD_HandleTypeDef *pdev, uint8_t epnum);
  uint8_t *(*GetHSConfigDescriptor)(uint16_t *length);
  uint8_t *(*GetFSConfigDescriptor)(uint16_t *length);
  uint8_t *(*GetOtherSpeedConfigDescriptor)(uint16_t *length);
  uint8_t *(*GetDeviceQualifierDescriptor)(uint16_t *length);
} USBD_ClassTypeDef;

/* The application's descriptor getters: each stores the descriptor's length and returns it. */
typedef struct
{
  uint8_t *(*GetDeviceDescriptor)(USBD_SpeedTypeDef speed, uint16_t *length);
  uint8_t *(*GetLangIDStrDescriptor)(USBD_SpeedTypeDef speed, uint16_t *length);
  uint8_t *(*GetManufacturerStrDescriptor)(USBD_SpeedTypeDef speed, uint16_t *length);
  uint8_t *(*GetProductStrDescriptor)(USBD_SpeedTypeDef speed, uint16_t *length);
  uint8_t *(*GetSerialStrDescriptor)(USBD_SpeedTypeDef speed, uint16_t *length);
  uint8_t *(*GetConfigurationStrDescriptor)(USBD_SpeedTypeDef speed, uint16_t *length);
  uint8_t *(*GetInterfaceStrDescriptor)(USBD_SpeedTypeDef speed, uint16_t *length);
} USBD_DescriptorsTypeDef;

typedef struct
{
  uint32_t status;       /* 1 while halted */
  uint32_t total_length; /* bytes of the current control data stage */
  uint32_t rem_length;   /* bytes of it still to move */
  uint32_t maxpacket;
  uint16_t is_used;      /* opened by the class or the core */
  uint8_t *pbuffer;      /* next byte of the control data stage */
} USBD_EndpointTypeDef;

typedef struct _USBD_HandleTypeDef
{
  uint8_t  id;
  uint32_t dev_config;
  uint32_t dev_default_config;
  uint32_t dev_config_status;
  USBD_SpeedTypeDef dev_speed;
  USBD_EndpointTypeDef ep_in[USBD_EP_COUNT];
  USBD_EndpointTypeDef ep_out[USBD_EP_COUNT];
  uint32_t ep0_state;
  uint32_t ep0_data_len;   /* wLength of the current request */
  uint8_t  ep0_zlp_pending; /* a zero-length packet ends the current reply */
  uint8_t  ep0_reply[2];    /* data of the short replies the core gives itself */
  uint8_t  dev_state;
  uint8_t  dev_old_state;
  uint8_t  dev_address;
  uint8_t  dev_connection_status;
  uint32_t dev_remote_wakeup;
  USBD_SetupReqTypedef request;
  USBD_DescriptorsTypeDef *pDesc;
  USBD_ClassTypeDef *pClass;
  void *pClassData;
  void *pUserData;
  void *pData; /* the low-level driver's handle */
} USBD_HandleTypeDef;

#endif /* KVR_USBD_DEF_H */
