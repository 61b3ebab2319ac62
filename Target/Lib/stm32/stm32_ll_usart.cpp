/* LL USART calls on the chip's registers. Two register layouts exist: the older one of the
 * F1, F2 and F4 (status, data, baud rate, control 1 to 3) and the newer one of the F0, G0,
 * L4 and F7 (control 1 to 3, baud rate, interrupt status, separate receive and transmit
 * data registers). The family comes from the port folder's family.h. */
#include "family.h"
#include "kvr_mem.h"
#include "stm32_ll_rcc.h"
#include "stm32_ll_usart.h"

namespace {
constexpr bool kOlderLayout = (KVR_STM32_FAMILY == KVR_STM32_F1) || (KVR_STM32_FAMILY == KVR_STM32_F2) ||
                              (KVR_STM32_FAMILY == KVR_STM32_F4);

struct tUsartLayout {
  kvr_addr cr1, cr2, cr3, brr, status, rdr, tdr;
};
constexpr tUsartLayout kLayout = kOlderLayout ? tUsartLayout{0x0CU, 0x10U, 0x14U, 0x08U, 0x00U, 0x04U, 0x04U}
                                              : tUsartLayout{0x00U, 0x04U, 0x08U, 0x0CU, 0x1CU, 0x24U, 0x28U};
constexpr kvr_addr kPresc = 0x2CU; /* G0 only */

constexpr kvr_int32u kCr1Ue = kOlderLayout ? (1U << 13) : (1U << 0);
constexpr kvr_int32u kCr1Re = 1U << 2;
constexpr kvr_int32u kCr1Te = 1U << 3;
constexpr kvr_int32u kCr1Ps = 1U << 9;
constexpr kvr_int32u kCr1Pce = 1U << 10;
constexpr kvr_int32u kCr1M0 = 1U << 12;
constexpr kvr_int32u kCr1Over8 = (KVR_STM32_FAMILY == KVR_STM32_F1) ? 0U : (1U << 15); /* F1: no OVER8 */
constexpr kvr_int32u kCr1M1 = kOlderLayout ? 0U : (1U << 28);
constexpr kvr_int32u kCr1Fifoen = (KVR_STM32_FAMILY == KVR_STM32_G0) ? (1U << 29) : 0U;
constexpr kvr_int32u kCr2Clken = 1U << 11;
constexpr kvr_int32u kCr2Stop = 3U << 12;
constexpr kvr_int32u kCr2Linen = 1U << 14;
constexpr kvr_int32u kCr3Iren = 1U << 1;
constexpr kvr_int32u kCr3Hdsel = 1U << 3;
constexpr kvr_int32u kCr3Scen = 1U << 5;
constexpr kvr_int32u kCr3Rtse = 1U << 8;
constexpr kvr_int32u kCr3Ctse = 1U << 9;
constexpr kvr_int32u kStatusRxne = 1U << 5;
constexpr kvr_int32u kStatusTc = 1U << 6;
constexpr kvr_int32u kStatusTxe = 1U << 7;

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

/* Divisors of the G0 kernel clock prescaler by field value. */
constexpr kvr_int16u kPrescDiv[12] = {1U, 2U, 4U, 6U, 8U, 10U, 12U, 16U, 32U, 64U, 128U, 256U};
} /* namespace */

ErrorStatus LL_USART_Init(USART_TypeDef *USARTx, const LL_USART_InitTypeDef *init)
{
  if ((Read(USARTx, kLayout.cr1) & kCr1Ue) != 0U) {
    return ERROR; /* settings change only while the USART is disabled */
  }
  if ((init->BaudRate == 0U) || (init->PrescalerValue >= (sizeof kPrescDiv / sizeof kPrescDiv[0]))) {
    return ERROR;
  }
  Modify(USARTx, kLayout.cr1, kCr1M0 | kCr1M1 | kCr1Pce | kCr1Ps | kCr1Te | kCr1Re | kCr1Over8 | kCr1Fifoen,
         init->DataWidth | init->Parity | init->TransferDirection | (init->OverSampling & kCr1Over8));
  Modify(USARTx, kLayout.cr2, kCr2Stop, init->StopBits);
  Modify(USARTx, kLayout.cr3, kCr3Rtse | kCr3Ctse, init->HardwareFlowControl);
  kvr_int32u clock = KernelClockHz(USARTx);
  if (KVR_STM32_FAMILY == KVR_STM32_G0) {
    Write(USARTx, kPresc, init->PrescalerValue);
    clock /= kPrescDiv[init->PrescalerValue];
  }
  /* 16-fold oversampling: the divider is the kernel clock over the bit rate, rounded. */
  Write(USARTx, kLayout.brr, (clock + (init->BaudRate / 2U)) / init->BaudRate);
  return SUCCESS;
}

void LL_USART_Enable(USART_TypeDef *USARTx) { Modify(USARTx, kLayout.cr1, 0U, kCr1Ue); }

void LL_USART_ConfigAsyncMode(USART_TypeDef *USARTx)
{
  Modify(USARTx, kLayout.cr2, kCr2Linen | kCr2Clken, 0U);
  Modify(USARTx, kLayout.cr3, kCr3Scen | kCr3Iren | kCr3Hdsel, 0U);
}

uint32_t LL_USART_IsActiveFlag_RXNE(USART_TypeDef *USARTx)
{
  return ((Read(USARTx, kLayout.status) & kStatusRxne) != 0U) ? 1U : 0U;
}

uint32_t LL_USART_IsActiveFlag_TXE(USART_TypeDef *USARTx)
{
  return ((Read(USARTx, kLayout.status) & kStatusTxe) != 0U) ? 1U : 0U;
}

/* With the FIFO off these are the plain RXNE and TXE flags at the same bits. */
uint32_t LL_USART_IsActiveFlag_RXNE_RXFNE(USART_TypeDef *USARTx) { return LL_USART_IsActiveFlag_RXNE(USARTx); }
uint32_t LL_USART_IsActiveFlag_TXE_TXFNF(USART_TypeDef *USARTx) { return LL_USART_IsActiveFlag_TXE(USARTx); }

uint32_t LL_USART_IsActiveFlag_TC(USART_TypeDef *USARTx)
{
  return ((Read(USARTx, kLayout.status) & kStatusTc) != 0U) ? 1U : 0U;
}

uint8_t LL_USART_ReceiveData8(USART_TypeDef *USARTx) { return static_cast<uint8_t>(Read(USARTx, kLayout.rdr)); }

void LL_USART_TransmitData8(USART_TypeDef *USARTx, uint8_t value) { Write(USARTx, kLayout.tdr, value); }
