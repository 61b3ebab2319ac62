# kvr_stm32_bootloader(BOARD <short name> PORT <port folder> CPU <cortex-mN> VECTORS <words>
#     BOOT_SIZE <bytes> RAM_SIZE <bytes> [SD_SPI | SD_SDIO] [WAITS_FOR <what>] [USB] [SOURCES ...])
# The bootloader of an STM32 board from its folder Target/Demo/<board>/Boot: the firmware image
# kavimor_<board>, linked into the flash from 0x08000000 up to the user program base, and the
# host build kavimor_<board>_host on the simulated chip. The board folder holds kvr_conf.h,
# board.cpp (its tables), hooks.cpp where it updates from a card, and lib/fatfs for its card;
# SD_SPI adds the SPI-mode card driver; SD_SDIO puts the host build's card behind the SDIO model;
# USB the USB transport, device library and device glue (the board's board.cpp then also holds
# its usbBoard table and USB hooks). WAITS_FOR names what the image still needs of the
# register-level STM32 layer; until then it is not built.
include(${KVR_CORE_DIR}/Common/ports.cmake)

function(kvr_stm32_bootloader)
  cmake_parse_arguments(B "SD_SPI;SD_SDIO;USB" "BOARD;PORT;CPU;VECTORS;BOOT_SIZE;RAM_SIZE;WAITS_FOR" "SOURCES" ${ARGN})
  set(board ${KVR_ROOT}/Target/Demo/${B_BOARD}/Boot)
  set(common ${KVR_ROOT}/Target/Demo/Common)
  set(lib ${KVR_ROOT}/Target/Lib)

  kvr_core_sources(core_srcs)
  kvr_stm32_port(${B_PORT} port_srcs port_incs port_defs)
  kvr_stm32_transports(${B_PORT} com_srcs)
  set(srcs ${core_srcs} ${port_srcs} ${com_srcs} ${board}/board.cpp
    ${common}/stm32_main.cpp ${common}/stm32_board.cpp ${common}/stm32_clock.cpp ${common}/led.cpp)
  if(EXISTS ${board}/hooks.cpp)
    # Boards that update from a card: the file hooks, the log echo and the file system.
    file(GLOB card_srcs CONFIGURE_DEPENDS ${board}/lib/fatfs/*.cpp)
    list(APPEND srcs ${board}/hooks.cpp ${card_srcs} ${common}/file_hooks.cpp ${common}/stm32_echo.cpp
      ${lib}/fatfs/ff.cpp)
  endif()
  if(B_SD_SPI)
    list(APPEND srcs ${common}/sd_spi.cpp ${common}/sd_spi_stm32.cpp)
  endif()
  if(B_USB)
    list(APPEND srcs ${lib}/stusb/usbd_core.cpp ${lib}/stusb/usbd_ctlreq.cpp ${KVR_CORE_DIR}/Common/usb_fifo.cpp
      ${KVR_CORE_DIR}/Common/stm32/usb_transport.cpp ${KVR_CORE_DIR}/${B_PORT}/usb.cpp
      ${common}/stm32_usb/usbd_conf.cpp ${common}/stm32_usb/usbd_bulk.cpp ${common}/stm32_usb/usbd_desc.cpp)
  endif()
  list(APPEND srcs ${B_SOURCES})
  set(incs ${board} ${board}/lib/fatfs ${KVR_CORE_DIR} ${port_incs} ${lib}/cortexm ${lib}/stm32 ${lib}/fatfs
    ${common} ${lib}/stusb ${common}/stm32_usb)

  # The chip's register code: the STM32 layer for this family, the Cortex-M start-up.
  file(GLOB stm32_srcs CONFIGURE_DEPENDS ${lib}/stm32/*.cpp)
  set(fw_srcs ${srcs} ${stm32_srcs} ${common}/vectors.cpp ${lib}/cortexm/cortexm.cpp ${lib}/cortexm/startup.cpp)
  list(REMOVE_DUPLICATES fw_srcs)
  if(KVR_TARGET STREQUAL "host")
    if(NOT B_WAITS_FOR OR B_WAITS_FOR MATCHES "bytes over")
      kvr_stm32_host_runner(${B_BOARD} ${B_PORT} "${B_SD_SPI}" "${B_SD_SDIO}" "${B_USB}" "${srcs}" "${incs}" "${port_defs};KVR_RUNNER_RAM_SIZE=${B_RAM_SIZE}U")
    endif()
    return()
  endif()
  if(B_WAITS_FOR)
    if(KVR_TARGET STREQUAL "firmware")
      message(STATUS "kavimor_${B_BOARD}: not built yet, it waits for ${B_WAITS_FOR}")
    endif()
    return()
  endif()
  kavimor_firmware_image(NAME kavimor_${B_BOARD} CPU ${B_CPU}
    FLASH_ORIGIN 0x08000000 FLASH_SIZE ${B_BOOT_SIZE} RAM_ORIGIN 0x20000000 RAM_SIZE ${B_RAM_SIZE}
    SOURCES ${fw_srcs}
    INCLUDES ${incs}
    DEFINES ${port_defs} KVR_VECTOR_COUNT=${B_VECTORS})
  if(TARGET kavimor_${B_BOARD})
    target_link_options(kavimor_${B_BOARD} PRIVATE -Wl,-T,${common}/stm32_stack.ld)
  endif()
endfunction()

# The host build kavimor_<board>_host: the same application, core and port, the chip's register
# code of Target/Lib/stm32 against the register models of Host/stm32, in the board runner.
function(kvr_stm32_host_runner board port sd_spi sd_sdio usb srcs incs defs)
  set(common ${KVR_ROOT}/Target/Demo/Common)
  # The runner owns the process's main; the board's main runs inside it.
  set_source_files_properties(${common}/stm32_main.cpp PROPERTIES COMPILE_DEFINITIONS "main=BoardMain")
  file(GLOB stm32_srcs CONFIGURE_DEPENDS ${KVR_ROOT}/Target/Lib/stm32/*.cpp)
  if(NOT usb)
    # Without the USB device glue the USB drivers' callbacks are missing (no section garbage
    # collection on the host to drop them).
    list(FILTER stm32_srcs EXCLUDE REGEX "stm32_hal_pcd")
  endif()
  set(host_defs KVR_RUNNER_BOARD_NAME="kavimor_${board}")
  set(models)
  if(sd_spi)
    list(APPEND host_defs KVR_RUNNER_SD_SPI=1)
    list(APPEND models ${KVR_ROOT}/Host/ti/sd_card_model.cpp ${KVR_ROOT}/Host/stm32/card_slot.cpp)
  elseif(sd_sdio)
    list(APPEND host_defs KVR_RUNNER_SD_SDIO=1)
    list(APPEND models ${KVR_ROOT}/Host/ti/sd_card_model.cpp ${KVR_ROOT}/Host/stm32/reg_sdio.cpp
      ${KVR_ROOT}/Host/stm32/card_slot.cpp)
  endif()
  set(all ${srcs} ${stm32_srcs} ${models} ${KVR_ROOT}/Host/stm32/stm32_board_runner.cpp)
  list(REMOVE_DUPLICATES all)
  add_executable(kavimor_${board}_host ${all})
  target_compile_definitions(kavimor_${board}_host PRIVATE ${defs} ${host_defs})
  kvr_include(kavimor_${board}_host PRIVATE ${incs} ${KVR_ROOT}/Host/stm32 ${KVR_ROOT}/Host/ti)
  target_link_libraries(kavimor_${board}_host PRIVATE kvr_runner kvr_host)
  kvr_backends(kavimor_${board}_host PORT ${port} APIS stm32)
endfunction()
