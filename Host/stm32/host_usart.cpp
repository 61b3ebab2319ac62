// Host implementation of the LL USART calls on the simulated USARTs.
#include "host_usart.h"

#include <map>

namespace host::stm32 {
namespace {
std::map<kvr_addr, UsartSim> &Usarts()
{
  static std::map<kvr_addr, UsartSim> usarts;
  return usarts;
}

UsartSim &Of(USART_TypeDef *usart)
{
  return Usart(static_cast<kvr_addr>(reinterpret_cast<std::uintptr_t>(usart)));
}
}  // namespace

UsartSim &Usart(kvr_addr base) { return Usarts()[base]; }
void ResetUsarts() { Usarts().clear(); }

void UsartSim::Unstick()
{
  stuck = false;
  if (tdr_full) {
    Put(tdr);
    tdr_full = false;
  }
}

void UsartSim::Put(kvr_int8u c)
{
  tx.push_back(c);
  if (line_out) line_out(c);
}

}  // namespace host::stm32

using host::stm32::Of;

ErrorStatus LL_USART_Init(USART_TypeDef *USARTx, const LL_USART_InitTypeDef *init)
{
  auto &u = Of(USARTx);
  if (u.enabled) return ERROR;  // the chip takes a new set-up only while disabled
  u.init = *init;
  u.init_calls++;
  return SUCCESS;
}

void LL_USART_Enable(USART_TypeDef *USARTx) { Of(USARTx).enabled = true; }
void LL_USART_ConfigAsyncMode(USART_TypeDef *USARTx) { Of(USARTx).async_mode_calls++; }

uint32_t LL_USART_IsActiveFlag_RXNE(USART_TypeDef *USARTx)
{
  auto &u = Of(USARTx);
  if (u.rx.empty() && u.line_in) {
    const int c = u.line_in();
    if (c >= 0) u.rx.push_back(static_cast<kvr_int8u>(c));
  }
  return u.rx.empty() ? 0U : 1U;
}
uint32_t LL_USART_IsActiveFlag_TXE(USART_TypeDef *USARTx) { return Of(USARTx).tdr_full ? 0U : 1U; }
// A character leaves at once when the line takes it, so the transmitter is done once empty.
uint32_t LL_USART_IsActiveFlag_TC(USART_TypeDef *USARTx) { return Of(USARTx).tdr_full ? 0U : 1U; }
uint32_t LL_USART_IsActiveFlag_RXNE_RXFNE(USART_TypeDef *USARTx) { return LL_USART_IsActiveFlag_RXNE(USARTx); }
uint32_t LL_USART_IsActiveFlag_TXE_TXFNF(USART_TypeDef *USARTx) { return LL_USART_IsActiveFlag_TXE(USARTx); }

uint8_t LL_USART_ReceiveData8(USART_TypeDef *USARTx)
{
  auto &u = Of(USARTx);
  if (u.rx.empty()) return 0U;  // the data register keeps its last value; 0 will do here
  const kvr_int8u c = u.rx.front();
  u.rx.pop_front();
  return c;
}

void LL_USART_TransmitData8(USART_TypeDef *USARTx, uint8_t value)
{
  auto &u = Of(USARTx);
  if (!u.enabled) {
    u.writes_while_disabled++;
    return;
  }
  if (u.tdr_full) u.overwritten++;
  if (u.stuck) {
    u.tdr = value;
    u.tdr_full = true;
  } else {
    u.Put(value);
  }
}
