/* HAL UART set-up and receive on the LL USART calls. */
#include "kvr_mem.h"
#include "stm32_family.h"
#include "stm32_hal_uart.h"
#include "stm32_usart_regs.h"

namespace {
/* One-bit sampling exists on the newer layout only. */
constexpr bool kNewerLayout = !KVR_STM32_USART_SR_LAYOUT;
// The offset comes from the newer layout's table, so it is only good where kNewerLayout is true;
// the one use below sits behind that test.
constexpr kvr_addr kCr3 = stm32::USART_LAYOUT_ISR.CR3;
constexpr uint32_t kCr3Onebit = stm32::USART_CR3_ONEBIT;

kvr_addr Base(USART_TypeDef *usart) { return static_cast<kvr_addr>(reinterpret_cast<uintptr_t>(usart)); }

// G0 has a receive FIFO and its flag shares the bit with "FIFO not empty", hence the other call
// name. Either way true means one character can be read.
bool RxReady(USART_TypeDef *usart)
{
#if (KVR_STM32_FAMILY == KVR_STM32_G0)
  return LL_USART_IsActiveFlag_RXNE_RXFNE(usart) != 0U;
#else
  return LL_USART_IsActiveFlag_RXNE(usart) != 0U;
#endif
}
} /* namespace */

HAL_StatusTypeDef HAL_UART_Init(UART_HandleTypeDef *huart)
{
  // The refusals come before the first register write, so a bad record leaves the USART as it was
  // and gState unchanged.
  if ((huart == nullptr) || (huart->Instance == nullptr)) {
    return HAL_ERROR;
  }
  const UART_InitTypeDef &in = huart->Init;
  if ((in.WordLength != UART_WORDLENGTH_8B) || (in.StopBits != UART_STOPBITS_1) || (in.Parity != UART_PARITY_NONE) ||
      (in.HwFlowCtl != UART_HWCONTROL_NONE) || (in.OverSampling != UART_OVERSAMPLING_16) || (in.BaudRate == 0U)) {
    return HAL_ERROR;
  }
  const LL_USART_InitTypeDef init = {in.ClockPrescaler,     in.BaudRate,           LL_USART_DATAWIDTH_8B,
                                     LL_USART_STOPBITS_1,   LL_USART_PARITY_NONE,  in.Mode,
                                     LL_USART_HWCONTROL_NONE, LL_USART_OVERSAMPLING_16};
  if (LL_USART_Init(huart->Instance, &init) != SUCCESS) {
    return HAL_ERROR;
  }
  LL_USART_ConfigAsyncMode(huart->Instance);
  if (kNewerLayout) {
    const kvr_addr cr3 = Base(huart->Instance) + kCr3;
    // ONEBIT can be written only while the USART is disabled, so this has to stay ahead of
    // LL_USART_Enable.
    MemWrite32(cr3, (MemRead32(cr3) & ~kCr3Onebit) | ((in.OneBitSampling == UART_ONE_BIT_SAMPLE_ENABLE) ? kCr3Onebit : 0U));
  }
  LL_USART_Enable(huart->Instance);
  // Set last: HAL_UART_Receive refuses a handle whose set-up did not get this far.
  huart->gState = HAL_UART_STATE_READY;
  return HAL_OK;
}

HAL_StatusTypeDef HAL_UART_Receive(UART_HandleTypeDef *huart, uint8_t *data, uint16_t size, uint32_t timeout)
{
  if ((huart->gState != HAL_UART_STATE_READY) || (data == nullptr) || (size == 0U)) {
    return HAL_ERROR;
  }
  // Read once, before the first character, so the time-out runs over the whole call and does not
  // restart per character.
  const uint32_t start = HAL_GetTick();
  for (uint16_t i = 0U; i < size; i++) {
    while (!RxReady(huart->Instance)) {
      // The unsigned difference survives the tick's wrap: start 0xFFFFFFF0 and now 0x10 give 32
      // ms. A character already waiting is taken without looking at the time.
      if ((timeout == 0U) || ((uint32_t)(HAL_GetTick() - start) >= timeout)) {
        return HAL_TIMEOUT;
      }
    }
    data[i] = LL_USART_ReceiveData8(huart->Instance);
  }
  return HAL_OK;
}
