# Sources and include folders of a port, for the board images and the tests.

# kvr_stm32_family(<port folder> <definitions var>)
#   The compile definition that names the STM32 family of a port folder (ARMCM4_STM32F4: F4)
#   to Target/Lib/stm32; the values are those of Target/Lib/stm32/stm32_family.h.
function(kvr_stm32_family folder defs_out)
  if(NOT folder MATCHES "_STM32([A-Z][0-9])$")
    message(FATAL_ERROR "kvr_stm32_family: '${folder}' is no STM32 port folder")
  endif()
  set(${defs_out} KVR_STM32_FAMILY=KVR_STM32_${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# kvr_stm32_port(<port folder> <sources var> <includes var> [<definitions var>])
#   The STM32 port in Target/Source/<port folder>: the shared write-block engine and nvm layer,
#   the shared STM32 CPU, timer and flash code, the folder's own interrupt masking, and the
#   register-level HAL flash code and HAL_DeInit (the same on the chip and, against the models,
#   on the host). The
#   port folder comes first among the includes, so that its flash.h, family.h and types.h are
#   the ones found. The definitions name the family (kvr_stm32_family).
function(kvr_stm32_port folder srcs_out incs_out)
  set(common ${KVR_CORE_DIR}/Common)
  if(ARGC GREATER 3)
    kvr_stm32_family(${folder} defs)
    set(${ARGV3} ${defs} PARENT_SCOPE)
  endif()
  set(${srcs_out}
    ${common}/flash_engine.cpp ${common}/nvm.cpp
    ${common}/cortexm_cpu.cpp ${common}/stm32/cpu.cpp ${common}/stm32/timer.cpp ${common}/systick_timer.cpp
    ${common}/stm32/flash.cpp ${KVR_CORE_DIR}/${folder}/cpu_comp.cpp ${KVR_ROOT}/Target/Lib/stm32/stm32_hal_flash.cpp
    ${KVR_ROOT}/Target/Lib/stm32/stm32_hal.cpp PARENT_SCOPE)
  set(${incs_out}
    ${KVR_CORE_DIR}/${folder} ${common} ${common}/stm32 ${KVR_ROOT}/Target/Lib/stm32 ${KVR_ROOT}/Target/Lib/cortexm
    PARENT_SCOPE)
endfunction()

# kvr_stm32_system(<sources var>)
#   The chip's register code for the board set-up: clocks and regulator (LL RCC, PWR, flash
#   latency and the clock frequencies), HAL_Init with the SysTick start, GPIO, SPI, compiled for
#   the port's family. Firmware and the host builds of the boards link it; host builds run it
#   against the models of Host/stm32.
function(kvr_stm32_system srcs_out)
  set(lib ${KVR_ROOT}/Target/Lib/stm32)
  set(${srcs_out} ${lib}/stm32_ll_rcc.cpp ${lib}/stm32_hal_init.cpp ${lib}/stm32_hal_gpio.cpp ${lib}/stm32_ll_spi.cpp
    PARENT_SCOPE)
endfunction()

# kvr_lm3s_port(<sources var> <includes var>)
#   The LM3S port in Target/Source/ARMCM3_LM3S: the shared write-block engine, nvm layer,
#   Cortex-M CPU control and SysTick timer, the serial frame, and the folder's CPU data,
#   interrupt masking, flash steps and UART transport. The TI driver calls come from the
#   backend (kvr_backends ti).
function(kvr_lm3s_port srcs_out incs_out)
  set(common ${KVR_CORE_DIR}/Common)
  set(port ${KVR_CORE_DIR}/ARMCM3_LM3S)
  set(${srcs_out}
    ${common}/flash_engine.cpp ${common}/nvm.cpp ${common}/cortexm_cpu.cpp ${common}/systick_timer.cpp
    ${common}/rs232_frame.cpp ${port}/cpu.cpp ${port}/cpu_comp.cpp ${port}/flash.cpp ${port}/rs232.cpp PARENT_SCOPE)
  set(${incs_out} ${port} ${common} ${KVR_ROOT}/Target/Lib/ti ${KVR_ROOT}/Target/Lib/cortexm PARENT_SCOPE)
endfunction()

# kvr_stm32_transports(<port folder> <sources var>)
#   The serial and CAN transports of the STM32 port in Target/Source/<port folder>: the shared
#   serial frame and CAN timing, the shared STM32 USART and bxCAN transports, the folder's
#   family data (rs232.cpp, and can.cpp where the family has a CAN port), and the chip's LL
#   USART and HAL CAN register code, in firmware and on the host alike (kvr_backends stm32
#   adds what the host runs it against).
function(kvr_stm32_transports folder srcs_out)
  set(common ${KVR_CORE_DIR}/Common)
  set(srcs ${common}/rs232_frame.cpp ${common}/can_timing.cpp ${common}/stm32/usart_transport.cpp
    ${common}/stm32/can_transport.cpp ${KVR_ROOT}/Target/Lib/stm32/stm32_ll_usart.cpp)
  if(EXISTS ${KVR_CORE_DIR}/${folder}/rs232.cpp)
    list(APPEND srcs ${KVR_CORE_DIR}/${folder}/rs232.cpp)
  endif()
  if(EXISTS ${KVR_CORE_DIR}/${folder}/can.cpp)
    list(APPEND srcs ${KVR_CORE_DIR}/${folder}/can.cpp ${KVR_ROOT}/Target/Lib/stm32/stm32_hal_can.cpp)
  endif()
  set(${srcs_out} ${srcs} PARENT_SCOPE)
endfunction()
