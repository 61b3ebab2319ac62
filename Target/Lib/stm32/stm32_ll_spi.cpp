/* The LL SPI calls on the SPI registers of the family the build is for. Data go through
 * 8-bit accesses to DR, which the newer design needs for 8-bit frames (a wider access would
 * pack two frames) and the older one takes as well. */
#include "stm32_family.h"
#include "stm32_ll_spi.h"
#include "kvr_mem.h"

namespace {

constexpr bool kFifoDesign = !(KVR_STM32_FAMILY == KVR_STM32_F1 || KVR_STM32_FAMILY == KVR_STM32_F2 ||
                               KVR_STM32_FAMILY == KVR_STM32_F4);

kvr_addr Base(SPI_TypeDef *spi) { return static_cast<kvr_addr>(reinterpret_cast<uintptr_t>(spi)); }
kvr_int32u Rd(SPI_TypeDef *spi, kvr_addr off) { return MemRead32(Base(spi) + off); }
void Wr(SPI_TypeDef *spi, kvr_addr off, kvr_int32u v) { MemWrite32(Base(spi) + off, v); }
bool Flag(SPI_TypeDef *spi, kvr_int32u flag) { return (Rd(spi, stm32::spi::SR) & flag) != 0U; }

} /* namespace */

uint32_t LL_SPI_Init(SPI_TypeDef *SPIx, const LL_SPI_InitTypeDef *init)
{
  using namespace stm32::spi;
  if ((Rd(SPIx, CR1) & CR1_SPE) != 0U) return 1U;
  Wr(SPIx, CR1, init->TransferDirection | init->Mode | init->ClockPolarity | init->ClockPhase | init->NSS |
                    (init->BaudRate & CR1_BR) | init->BitOrder | init->CRCCalculation |
                    (kFifoDesign ? 0U : init->DataWidth));
  if (kFifoDesign) {
    /* 8-bit frames, RXNE at one byte: the one exchange the card layer makes. */
    Wr(SPIx, CR2, (Rd(SPIx, CR2) & ~(CR2_DS | CR2_FRF)) | (7U << CR2_DS_SHIFT) | CR2_FRXTH);
  } else {
    Wr(SPIx, CR2, Rd(SPIx, CR2) & ~CR2_FRF);
  }
  return 0U;
}

void LL_SPI_Enable(SPI_TypeDef *SPIx) { Wr(SPIx, stm32::spi::CR1, Rd(SPIx, stm32::spi::CR1) | stm32::spi::CR1_SPE); }
void LL_SPI_Disable(SPI_TypeDef *SPIx) { Wr(SPIx, stm32::spi::CR1, Rd(SPIx, stm32::spi::CR1) & ~stm32::spi::CR1_SPE); }

void LL_SPI_SetBaudRatePrescaler(SPI_TypeDef *SPIx, uint32_t prescaler)
{
  using namespace stm32::spi;
  const kvr_int32u cr1 = Rd(SPIx, CR1);
  if ((cr1 & CR1_SPE) != 0U) {
    while (Flag(SPIx, SR_BSY)) {
    }
    Wr(SPIx, CR1, cr1 & ~CR1_SPE);
  }
  Wr(SPIx, CR1, ((cr1 & ~(CR1_BR | CR1_SPE)) | (prescaler & CR1_BR)));
  if ((cr1 & CR1_SPE) != 0U) Wr(SPIx, CR1, ((cr1 & ~CR1_BR) | (prescaler & CR1_BR)));
}

uint32_t LL_SPI_IsActiveFlag_RXNE(SPI_TypeDef *SPIx) { return Flag(SPIx, stm32::spi::SR_RXNE) ? 1U : 0U; }
uint32_t LL_SPI_IsActiveFlag_TXE(SPI_TypeDef *SPIx) { return Flag(SPIx, stm32::spi::SR_TXE) ? 1U : 0U; }
uint32_t LL_SPI_IsActiveFlag_BSY(SPI_TypeDef *SPIx) { return Flag(SPIx, stm32::spi::SR_BSY) ? 1U : 0U; }
uint32_t LL_SPI_IsActiveFlag_OVR(SPI_TypeDef *SPIx) { return Flag(SPIx, stm32::spi::SR_OVR) ? 1U : 0U; }

void LL_SPI_ClearFlag_OVR(SPI_TypeDef *SPIx)
{
  (void)MemRead8(Base(SPIx) + stm32::spi::DR);
  (void)Rd(SPIx, stm32::spi::SR);
}

void LL_SPI_TransmitData8(SPI_TypeDef *SPIx, uint8_t data) { MemWrite8(Base(SPIx) + stm32::spi::DR, data); }
uint8_t LL_SPI_ReceiveData8(SPI_TypeDef *SPIx) { return MemRead8(Base(SPIx) + stm32::spi::DR); }
