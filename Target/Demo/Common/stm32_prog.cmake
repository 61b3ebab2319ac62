# kvr_stm32_prog(NAME <userapp_board> FAMILY <F0|G0|F1|F2|F3|F4|L4|F7> CPU <cortex-mN>
#     BASE <link base> FLASH_END <end of flash> RAM_ORIGIN <addr> RAM_END <end of RAM>
#     VECTORS <table length in words> [HSE <Hz>] [NO_ACTIVATION] [SOURCES ...])
# One STM32 demo program from the shared program frame in Target/Demo/Common and the board
# table (board.cpp) of the calling folder. The image owns flash from BASE to FLASH_END; its
# signature placeholder is the first word behind the VECTORS-word table. The STM32 layer is
# compiled with the family's port folder for its family.h.
set(KVR_STM32_PROG_COMMON ${CMAKE_CURRENT_LIST_DIR})

function(kvr_stm32_prog)
  cmake_parse_arguments(P "NO_ACTIVATION" "NAME;FAMILY;CPU;BASE;FLASH_END;RAM_ORIGIN;RAM_END;VECTORS;HSE"
                        "SOURCES" ${ARGN})
  set(ports F0:ARMCM0_STM32F0 G0:ARMCM0_STM32G0 F1:ARMCM3_STM32F1 F2:ARMCM3_STM32F2 F3:ARMCM4_STM32F3
            F4:ARMCM4_STM32F4 L4:ARMCM4_STM32L4 F7:ARMCM7_STM32F7)
  foreach(p IN LISTS ports)
    string(REPLACE ":" ";" pf ${p})
    list(GET pf 0 f)
    if(f STREQUAL P_FAMILY)
      list(GET pf 1 port)
    endif()
  endforeach()
  if(NOT port)
    message(FATAL_ERROR "kvr_stm32_prog: unknown family '${P_FAMILY}'")
  endif()
  if(NOT P_HSE)
    set(P_HSE 8000000)
  endif()
  set(common ${KVR_STM32_PROG_COMMON})
  set(lib ${KVR_ROOT}/Target/Lib)
  math(EXPR flash_size "${P_FLASH_END} - ${P_BASE}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR ram_size "${P_RAM_END} - ${P_RAM_ORIGIN}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR slot "4 * ${P_VECTORS}" OUTPUT_FORMAT HEXADECIMAL)

  set(srcs ${CMAKE_CURRENT_SOURCE_DIR}/board.cpp ${common}/stm32_prog.cpp ${common}/stm32_prog_timer.cpp
      ${common}/stm32_prog_led.cpp ${common}/stm32_prog_vectors.cpp ${common}/led_blink.cpp
      ${lib}/stm32/stm32_hal_cortex.cpp ${lib}/stm32/stm32_hal_rcc.cpp
      ${lib}/stm32/stm32_hal_gpio.cpp ${lib}/stm32/stm32_hal_init.cpp ${lib}/stm32/stm32_ll_rcc.cpp ${P_SOURCES})
  if(NOT P_NO_ACTIVATION)
    list(APPEND srcs ${common}/stm32_prog_boot.cpp ${common}/activation_rs232.cpp ${common}/can_activation.cpp
         ${KVR_CORE_DIR}/Common/rs232_frame.cpp ${KVR_CORE_DIR}/Common/can_timing.cpp
         ${lib}/stm32/stm32_hal_uart_rx.cpp ${lib}/stm32/stm32_ll_usart.cpp
         ${lib}/stm32/stm32_hal_can.cpp)
    set(defs)
  else()
    set(defs STM32_PROG_NO_ACTIVATION=1)
  endif()
  # The bootloader's configuration, where the board has its bootloader here.
  set(boot)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/../Boot/kvr_conf.h)
    set(boot ${CMAKE_CURRENT_SOURCE_DIR}/../Boot)
  endif()
  kavimor_firmware_image(NAME ${P_NAME} CPU ${P_CPU}
    FLASH_ORIGIN ${P_BASE} FLASH_SIZE ${flash_size} RAM_ORIGIN ${P_RAM_ORIGIN} RAM_SIZE ${ram_size}
    SOURCES ${srcs}
    INCLUDES ${CMAKE_CURRENT_SOURCE_DIR} ${boot} ${common} ${lib}/stm32 ${lib}/cortexm ${KVR_CORE_DIR}/${port}
             ${KVR_CORE_DIR}/Common/stm32 ${KVR_CORE_DIR}/Common ${KVR_CORE_DIR}
    DEFINES KVR_STM32_FAMILY=KVR_STM32_${P_FAMILY} STM32_PROG_BASE=${P_BASE}U STM32_PROG_VECTORS=${P_VECTORS}U
            STM32_PROG_SLOT=${slot}U HSE_VALUE=${P_HSE}U ${defs}
    BACKENDS cortexm)
  if(TARGET ${P_NAME})
    target_link_options(${P_NAME} PRIVATE -Wl,-T,${common}/stm32_prog_stack.ld)
  endif()
endfunction()
