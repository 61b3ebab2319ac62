// An STM32 board's SD card slot as the board runners and the image emulator wire it: the
// card of a FAT image (none: an empty slot) on the board's SPI, selected while its
// card-select pin reads low, or behind the SDIO card host, whose card clock follows the RCC
// model's 48 MHz domain.
#pragma once

#include "kvr_lib_types.h"
#include "reg_gpio.h"
#include "reg_rcc.h"
#include "reg_sdio.h"
#include "reg_spi.h"
#include "sd_card_model.h"

namespace host::stm32 {

// `card` (nullptr: the slot is empty and the data line reads high) on `spi`, selected while
// pin `select_pin` of `select_port` reads low. Both models must outlive the SPI's use.
void ConnectSpiCard(SpiModel &spi, SdCardModel *card, const GpioModel &select_port, unsigned select_pin);

// The SDIO card host's kernel clock: the PLL's 48 MHz domain of `rcc`, the board feeding
// `hse_hz` to the HSE pin; the SDIO model then checks the card clock of every command.
void ClockSdioFrom(SdioModel &sdio, const RccModel &rcc, kvr_int32u hse_hz);

}  // namespace host::stm32
