/* CPU control data of the STM32 ports (cortexm_cpu.cpp): every peripheral back to reset by
 * HAL_DeInit before the jump; the user program's vector table through VTOR, or on the F0,
 * whose Cortex-M0 has none, its first 0xC0 bytes copied to the start of RAM, which is then
 * mapped at address 0. */
#include "boot.h"
#include "cortexm_cpu.h"
#include "family.h"
#include "stm32_com.h"
#include "stm32_hal.h"

namespace {
/* The bus reset would cut off the last character of a response still on the line. */
void CpuDeInitPeripherals(void)
{
#if (BOOT_COM_RS232_ENABLE > 0) && (KVR_STM32_FAMILY != KVR_STM32_F3) /* the F3 port has no serial transport */
  Rs232WaitTransmitComplete();
#endif
  (void)HAL_DeInit();
}

constexpr tCortexmCpuPort kVtorPort = {0x1FFFFF80U, 0U, 0U, KVR_NULL, KVR_NULL, CpuDeInitPeripherals};
constexpr tCortexmCpuPort kRamCopyPort = {0U, 0x20000000U, 0xC0U, Stm32SyscfgClockEnable, Stm32RemapMemorySram,
                                          CpuDeInitPeripherals};
} /* namespace */

extern constexpr tCortexmCpuPort cortexmCpuPort =
    (kStm32Family.vectors == tStm32VectorTable::kRamCopy) ? kRamCopyPort : kVtorPort;
