/* LL USART calls on the chip's registers (stm32_usart_regs.h), in the layout of the family
 * the build names (KVR_STM32_FAMILY). */
#include "kvr_mem.h"
#include "stm32_family.h"
#include "stm32_ll_rcc.h"
#include "stm32_ll_usart.h"
#include "stm32_usart_regs.h"

namespace {
using namespace stm32;

constexpr bool kOlderLayout = KVR_STM32_USART_SR_LAYOUT;
constexpr tUsartLayout kLayout = kOlderLayout ? USART_LAYOUT_SR : USART_LAYOUT_ISR;

/* The CR1 bits this family has. */
constexpr kvr_int32u kCr1Over8 = (KVR_STM32_FAMILY == KVR_STM32_F1) ? 0U : USART_CR1_OVER8;
constexpr kvr_int32u kCr1M1 = kOlderLayout ? 0U : USART_CR1_M1;
constexpr kvr_int32u kCr1Fifoen = (KVR_STM32_FAMILY == KVR_STM32_G0) ? USART_CR1_FIFOEN : 0U;

kvr_addr Base(USART_TypeDef *usart) { return static_cast<kvr_addr>(reinterpret_cast<uintptr_t>(usart)); }
kvr_int32u Read(USART_TypeDef *usart, kvr_addr offset) { return MemRead32(Base(usart) + offset); }
void Write(USART_TypeDef *usart, kvr_addr offset, kvr_int32u value) { MemWrite32(Base(usart) + offset, value); }
void Modify(USART_TypeDef *usart, kvr_addr offset, kvr_int32u clear, kvr_int32u set)
{
  Write(usart, offset, (Read(usart, offset) & ~clear) | set);
}

/* USART1 and USART6 sit on the second APB bus where the chip has one. */
kvr_int32u KernelClockHz(USART_TypeDef *usart)
{
  LL_RCC_ClocksTypeDef clocks = {};
  LL_RCC_GetSystemClocksFreq(&clocks);
  const kvr_addr base = Base(usart);
  const bool on_apb2 = (base == USART1_BASE_APB2_LOW) || (base == USART1_BASE_APB2_HIGH) || (base == USART6_BASE);
  return (on_apb2 && (clocks.PCLK2_Frequency != 0U)) ? clocks.PCLK2_Frequency : clocks.PCLK1_Frequency;
}

} /* namespace */

ErrorStatus LL_USART_Init(USART_TypeDef *USARTx, const LL_USART_InitTypeDef *init)
{
  if ((Read(USARTx, kLayout.CR1) & kLayout.CR1_UE) != 0U) {
    return ERROR; /* settings change only while the USART is disabled */
  }
  if ((init->BaudRate == 0U) || (init->PrescalerValue >= (sizeof USART_PRESC_DIV / sizeof USART_PRESC_DIV[0]))) {
    return ERROR;
  }
  Modify(USARTx, kLayout.CR1, USART_CR1_M0 | kCr1M1 | USART_CR1_PCE | USART_CR1_PS | USART_CR1_TE | USART_CR1_RE | kCr1Over8 | kCr1Fifoen,
         init->DataWidth | init->Parity | init->TransferDirection | (init->OverSampling & kCr1Over8));
  Modify(USARTx, kLayout.CR2, USART_CR2_STOP, init->StopBits);
  Modify(USARTx, kLayout.CR3, USART_CR3_RTSE | USART_CR3_CTSE, init->HardwareFlowControl);
  kvr_int32u clock = KernelClockHz(USARTx);
  if (KVR_STM32_FAMILY == KVR_STM32_G0) {
    Write(USARTx, USART_PRESC, init->PrescalerValue);
    clock /= USART_PRESC_DIV[init->PrescalerValue];
  }
  /* 16-fold oversampling: the divider is the kernel clock over the bit rate, rounded. */
  Write(USARTx, kLayout.BRR, (clock + (init->BaudRate / 2U)) / init->BaudRate);
  return SUCCESS;
}

void LL_USART_Enable(USART_TypeDef *USARTx) { Modify(USARTx, kLayout.CR1, 0U, kLayout.CR1_UE); }

uint32_t LL_USART_IsEnabled(USART_TypeDef *USARTx) { return ((Read(USARTx, kLayout.CR1) & kLayout.CR1_UE) != 0U) ? 1U : 0U; }

void LL_USART_ConfigAsyncMode(USART_TypeDef *USARTx)
{
  Modify(USARTx, kLayout.CR2, USART_CR2_LINEN | USART_CR2_CLKEN, 0U);
  Modify(USARTx, kLayout.CR3, USART_CR3_SCEN | USART_CR3_IREN | USART_CR3_HDSEL, 0U);
}

uint32_t LL_USART_IsActiveFlag_RXNE(USART_TypeDef *USARTx)
{
  return ((Read(USARTx, kLayout.STATUS) & USART_SR_RXNE) != 0U) ? 1U : 0U;
}

uint32_t LL_USART_IsActiveFlag_TXE(USART_TypeDef *USARTx)
{
  return ((Read(USARTx, kLayout.STATUS) & USART_SR_TXE) != 0U) ? 1U : 0U;
}

/* With the FIFO off these are the plain RXNE and TXE flags at the same bits. */
uint32_t LL_USART_IsActiveFlag_RXNE_RXFNE(USART_TypeDef *USARTx) { return LL_USART_IsActiveFlag_RXNE(USARTx); }
uint32_t LL_USART_IsActiveFlag_TXE_TXFNF(USART_TypeDef *USARTx) { return LL_USART_IsActiveFlag_TXE(USARTx); }

uint32_t LL_USART_IsActiveFlag_TC(USART_TypeDef *USARTx)
{
  return ((Read(USARTx, kLayout.STATUS) & USART_SR_TC) != 0U) ? 1U : 0U;
}

uint8_t LL_USART_ReceiveData8(USART_TypeDef *USARTx) { return static_cast<uint8_t>(Read(USARTx, kLayout.RDR)); }

void LL_USART_TransmitData8(USART_TypeDef *USARTx, uint8_t value) { Write(USARTx, kLayout.TDR, value); }
