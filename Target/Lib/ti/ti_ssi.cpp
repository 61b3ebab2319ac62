/* SSI on the chip: bit-rate divisors chosen as the data sheet describes, polled FIFOs. */
#include "ti_ssi.h"
#include "ti_hw.h"

using namespace ti;

void SSIConfigSetExpClk(kvr_addr base, kvr_int32u clock_hz, kvr_int32u protocol, kvr_int32u mode,
                        kvr_int32u bit_rate, kvr_int32u width)
{
  SetReg(base + SSI_O_CR1, (mode == SSI_MODE_MASTER) ? 0U : SSI_CR1_MS);
  /* Bit rate = clock / (CPSDVSR * (1 + SCR)). The divisor is rounded up, so the rate never
   * exceeds the one asked for (an SD card must not see more than 400 kHz before it is
   * initialised); the smallest even prescaler whose SCR fits 8 bits gives the finest step. */
  const kvr_int32u divisor = (clock_hz + bit_rate - 1U) / bit_rate;
  kvr_int32u prescale = 2U;
  kvr_int32u scr = ((divisor + prescale - 1U) / prescale) - 1U;
  while (scr > 255U)
  {
    prescale += 2U;
    scr = ((divisor + prescale - 1U) / prescale) - 1U;
  }
  SetReg(base + SSI_O_CPSR, prescale);
  SetReg(base + SSI_O_CR0, (scr << SSI_CR0_SCR_SHIFT) | protocol | (width - 1U));
}

void SSIEnable(kvr_addr base)
{
  SetBits(base + SSI_O_CR1, SSI_CR1_SSE);
}

void SSIDisable(kvr_addr base)
{
  ClearBits(base + SSI_O_CR1, SSI_CR1_SSE);
}

void SSIDataPut(kvr_addr base, kvr_int32u data)
{
  while ((Reg(base + SSI_O_SR) & SSI_SR_TNF) == 0U)
  {
  }
  SetReg(base + SSI_O_DR, data);
}

void SSIDataGet(kvr_addr base, kvr_int32u *data)
{
  while ((Reg(base + SSI_O_SR) & SSI_SR_RNE) == 0U)
  {
  }
  *data = Reg(base + SSI_O_DR);
}

kvr_int32s SSIDataGetNonBlocking(kvr_addr base, kvr_int32u *data)
{
  if ((Reg(base + SSI_O_SR) & SSI_SR_RNE) == 0U)
  {
    return 0;
  }
  *data = Reg(base + SSI_O_DR);
  return 1;
}
