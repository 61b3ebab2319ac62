/* GPIO on the chip: direction and alternate function, pads, masked data access. */
#include "ti_gpio.h"
#include "ti_hw.h"

using namespace ti;

namespace {
void Assign(kvr_addr reg, kvr_int8u pins, bool set)
{
  if (set)
  {
    SetBits(reg, pins);
  }
  else
  {
    ClearBits(reg, pins);
  }
}
} /* namespace */

void GPIODirModeSet(kvr_addr port, kvr_int8u pins, kvr_int32u mode)
{
  Assign(port + GPIO_O_DIR, pins, (mode & GPIO_DIR_MODE_OUT) != 0U);
  Assign(port + GPIO_O_AFSEL, pins, (mode & GPIO_DIR_MODE_HW) != 0U);
}

void GPIOPadConfigSet(kvr_addr port, kvr_int8u pins, kvr_int32u strength, kvr_int32u type)
{
  Assign(port + GPIO_O_DR2R, pins, (strength & GPIO_STRENGTH_2MA) != 0U);
  Assign(port + GPIO_O_DR4R, pins, (strength & GPIO_STRENGTH_4MA) != 0U);
  Assign(port + GPIO_O_DR8R, pins, (strength & GPIO_STRENGTH_8MA) != 0U);
  Assign(port + GPIO_O_ODR, pins, (type & 0x1U) != 0U);
  Assign(port + GPIO_O_PUR, pins, (type & 0x2U) != 0U);
  Assign(port + GPIO_O_PDR, pins, (type & 0x4U) != 0U);
  Assign(port + GPIO_O_DEN, pins, (type & 0x8U) != 0U);
}

kvr_int32u GPIOPinRead(kvr_addr port, kvr_int8u pins)
{
  return Reg(port + GPIO_O_DATA + ((kvr_addr)pins << 2));
}

void GPIOPinWrite(kvr_addr port, kvr_int8u pins, kvr_int8u value)
{
  SetReg(port + GPIO_O_DATA + ((kvr_addr)pins << 2), value);
}

void GPIOPinTypeGPIOOutput(kvr_addr port, kvr_int8u pins)
{
  GPIODirModeSet(port, pins, GPIO_DIR_MODE_OUT);
  GPIOPadConfigSet(port, pins, GPIO_STRENGTH_2MA, GPIO_PIN_TYPE_STD);
}

void GPIOPinTypeGPIOInput(kvr_addr port, kvr_int8u pins)
{
  GPIODirModeSet(port, pins, GPIO_DIR_MODE_IN);
  GPIOPadConfigSet(port, pins, GPIO_STRENGTH_2MA, GPIO_PIN_TYPE_STD);
}

void GPIOPinTypeUART(kvr_addr port, kvr_int8u pins)
{
  GPIODirModeSet(port, pins, GPIO_DIR_MODE_HW);
  GPIOPadConfigSet(port, pins, GPIO_STRENGTH_2MA, GPIO_PIN_TYPE_STD);
}

void GPIOPinTypeSSI(kvr_addr port, kvr_int8u pins)
{
  GPIODirModeSet(port, pins, GPIO_DIR_MODE_HW);
  GPIOPadConfigSet(port, pins, GPIO_STRENGTH_2MA, GPIO_PIN_TYPE_STD);
}

void GPIOPinTypeEthernetLED(kvr_addr port, kvr_int8u pins)
{
  GPIODirModeSet(port, pins, GPIO_DIR_MODE_HW);
  GPIOPadConfigSet(port, pins, GPIO_STRENGTH_2MA, GPIO_PIN_TYPE_STD);
}
