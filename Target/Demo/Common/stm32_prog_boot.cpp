/* Activation of the STM32 demo programs: an XCP CONNECT on the serial link (length test)
 * or on CAN resets the chip into the bootloader. Nothing is ever transmitted. A board
 * without a USART or CAN in its table has no receiver there. */
#include "activation_rs232.h"
#include "can_activation.h"
#include "can_timing.h"
#include "stm32_hal_can.h"
#include "stm32_hal_cortex.h"
#include "stm32_hal_uart.h"
#include "stm32_prog.h"

namespace {
UART_HandleTypeDef rs232Handle;
tActivationRs232 rs232Rx;
CAN_HandleTypeDef canHandle;

void BootComRs232Init(void);
void BootComRs232CheckActivationRequest(void);
uint8_t Rs232ReceiveByte(uint8_t *data);
void BootComCanInit(void);
void BootComCanCheckActivationRequest(void);
} /* namespace */

void BootComInit(void)
{
  BootComRs232Init();
  BootComCanInit();
}

void BootComCheckActivationRequest(void)
{
  BootComRs232CheckActivationRequest();
  BootComCanCheckActivationRequest();
}

void BootActivate(void)
{
  NVIC_SystemReset();
}

namespace {

void BootComRs232Init(void)
{
  ActivationRs232Init(&rs232Rx);
  if (kProgBoard.uart_base == 0U) {
    return;
  }
  rs232Handle = UART_HandleTypeDef{};
  rs232Handle.Instance = Stm32Instance<USART_TypeDef>(kProgBoard.uart_base);
  rs232Handle.Init.BaudRate = kProgBoard.rs232_baudrate;
  rs232Handle.Init.WordLength = UART_WORDLENGTH_8B;
  rs232Handle.Init.StopBits = UART_STOPBITS_1;
  rs232Handle.Init.Parity = UART_PARITY_NONE;
  rs232Handle.Init.Mode = UART_MODE_TX_RX;
  rs232Handle.Init.HwFlowCtl = UART_HWCONTROL_NONE;
  rs232Handle.Init.OverSampling = UART_OVERSAMPLING_16;
  rs232Handle.Init.OneBitSampling = kProgBoard.uart_one_bit_sampling;
  rs232Handle.Init.ClockPrescaler = kProgBoard.uart_prescaler;
  /* A USART that fails to start never delivers a character. */
  (void)HAL_UART_Init(&rs232Handle);
}

void BootComRs232CheckActivationRequest(void)
{
  if (kProgBoard.uart_base == 0U) {
    return;
  }
  if (ActivationRs232Check(&rs232Rx, tConnectTest::kLength, Rs232ReceiveByte, TimerGet)) {
    BootActivate();
  }
}

uint8_t Rs232ReceiveByte(uint8_t *data)
{
  return (HAL_UART_Receive(&rs232Handle, data, 1U, 0U) == HAL_OK) ? 1U : 0U;
}

/* The acceptance filter for one identifier: all its bits and IDE compared, RTR not. */
CAN_FilterTypeDef ConnectFilter(uint32_t rx_id, uint32_t bank)
{
  const bool ext = (rx_id & CAN_ACTIVATION_EXT_ID_FLAG) != 0U;
  const uint32_t id = ext ? (((rx_id & 0x1FFFFFFFU) << 3) | CAN_ID_EXT) : (rx_id << 21);
  const uint32_t mask = ext ? ((0x1FFFFFFFU << 3) | CAN_ID_EXT) : ((0x7FFU << 21) | CAN_ID_EXT);
  CAN_FilterTypeDef f = {};
  f.FilterIdHigh = id >> 16;
  f.FilterIdLow = id & 0xFFFFU;
  f.FilterMaskIdHigh = mask >> 16;
  f.FilterMaskIdLow = mask & 0xFFFFU;
  f.FilterFIFOAssignment = CAN_FILTER_FIFO0;
  f.FilterBank = bank;
  f.FilterMode = CAN_FILTERMODE_IDMASK;
  f.FilterScale = CAN_FILTERSCALE_32BIT;
  f.FilterActivation = CAN_FILTER_ENABLE;
  f.SlaveStartFilterBank = 14U;
  return f;
}

void BootComCanInit(void)
{
  canHandle = CAN_HandleTypeDef{}; /* in reset state: every receive fails until it is started */
  if (kProgBoard.can_base == 0U) {
    return;
  }
  uint16_t prescaler = 0U;
  uint8_t tseg1 = 0U;
  uint8_t tseg2 = 0U;
  if (CanTimingSearch(HAL_RCC_GetPCLK1Freq() / 1000U, (uint16_t)(kProgBoard.can_baudrate / 1000U), &prescaler, &tseg1,
                      &tseg2) == 0U) {
    /* No timing gives this bit rate from this clock: CAN stays unconfigured. */
    return;
  }
  canHandle.Instance = Stm32Instance<CAN_TypeDef>(kProgBoard.can_base);
  canHandle.Init.Prescaler = prescaler;
  canHandle.Init.Mode = CAN_MODE_NORMAL;
  canHandle.Init.SyncJumpWidth = CAN_SJW_1TQ;
  canHandle.Init.TimeSeg1 = ((uint32_t)tseg1 - 1U) << 16;
  canHandle.Init.TimeSeg2 = ((uint32_t)tseg2 - 1U) << 20;
  canHandle.Init.TimeTriggeredMode = DISABLE;
  canHandle.Init.AutoBusOff = DISABLE;
  canHandle.Init.AutoWakeUp = DISABLE;
  canHandle.Init.AutoRetransmission = ENABLE; /* the program never transmits */
  canHandle.Init.ReceiveFifoLocked = DISABLE;
  canHandle.Init.TransmitFifoPriority = DISABLE;
  (void)HAL_CAN_Init(&canHandle);
  const CAN_FilterTypeDef filter = ConnectFilter(kProgBoard.can_rx_msg_id, kProgBoard.can_filter_bank);
  (void)HAL_CAN_ConfigFilter(&canHandle, &filter);
  (void)HAL_CAN_Start(&canHandle);
}

void BootComCanCheckActivationRequest(void)
{
  if (kProgBoard.can_base == 0U) {
    return;
  }
  CAN_RxHeaderTypeDef header = {};
  tCanActivationFrame frame = {};
  /* Fails while FIFO 0 is empty, and when CAN was left unconfigured. */
  if (HAL_CAN_GetRxMessage(&canHandle, CAN_RX_FIFO0, &header, frame.data) != HAL_OK) {
    return;
  }
  frame.extended = (header.IDE == CAN_ID_EXT) ? 1U : 0U;
  frame.id = (frame.extended == 1U) ? header.ExtId : header.StdId;
  frame.dlc = (uint8_t)header.DLC;
  if (CanActivationIsConnect(tCanConnectTest::kIdentifierDlc2, kProgBoard.can_rx_msg_id, &frame)) {
    BootActivate();
  }
}

} /* namespace */
