# Build helpers shared by every image: compiler flags per build kind, the core's sources,
# and the functions that declare a board's firmware images and host executables.

set(KVR_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
get_filename_component(KVR_ROOT ${KVR_ROOT} ABSOLUTE)
set(KVR_CORE_DIR ${KVR_ROOT}/Target/Source)
set(KVR_SIZE_DIR ${CMAKE_BINARY_DIR}/sizes)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Project headers are found only by #include "..." (-iquote), so that names such as assert.h
# never shadow the system's headers.
function(kvr_include target scope)
  foreach(dir IN LISTS ARGN)
    get_filename_component(abs ${dir} ABSOLUTE)
    target_compile_options(${target} ${scope} -iquote${abs})
  endforeach()
endfunction()

# The core modules. The host replaces assert.cpp with an AssertFailure that leaves the test.
function(kvr_core_sources out)
  file(GLOB srcs CONFIGURE_DEPENDS ${KVR_CORE_DIR}/*.cpp)
  if(KVR_TARGET STREQUAL "host")
    list(REMOVE_ITEM srcs ${KVR_CORE_DIR}/assert.cpp)
  endif()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

set(KVR_WARNINGS -Wall -Wextra -Wno-unused-parameter)

if(KVR_TARGET STREQUAL "host")
  # No PIE: every static object lies below 4 GiB, so its address fits a kvr_addr.
  set(KVR_HOST_COMPILE_OPTIONS ${KVR_WARNINGS} -fno-pie -fno-pic -fno-omit-frame-pointer -g
      -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  set(KVR_HOST_LINK_OPTIONS -no-pie -fsanitize=address,undefined)
  add_compile_definitions(KVR_HOST_BUILD=1)
  add_compile_options(${KVR_HOST_COMPILE_OPTIONS})
  add_link_options(${KVR_HOST_LINK_OPTIONS})
else()
  set(KVR_FW_COMPILE_OPTIONS ${KVR_WARNINGS} -mthumb -Os -g -ffunction-sections -fdata-sections
      $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-use-cxa-atexit>
      -fno-common -mfloat-abi=soft)
  set(KVR_FW_LINK_OPTIONS -mthumb -mfloat-abi=soft -nostartfiles --specs=nano.specs
      -Wl,--gc-sections -Wl,--no-warn-rwx-segments)
endif()

function(kvr_cpu_flag cpu out)
  if(NOT cpu MATCHES "^cortex-m(0|0plus|3|4|7)$")
    message(FATAL_ERROR "unknown CPU '${cpu}'")
  endif()
  set(${out} -mcpu=${cpu} PARENT_SCOPE)
endfunction()

# kvr_backends(<target> [PORT <port folder>] APIS <api>...)
# Links <target> with the implementation of each Target/Lib API it calls, as this build
# needs it: the chip's register-level code in firmware, what drives the simulated chip on
# the host. The one place that decides which backend a build gets.
#   cortexm  core operations and start-up: Target/Lib/cortexm | Host/cortexm (every host target)
#   ti       TI driver library calls: Target/Lib/ti | kvr_host_ti
#   stm32    the STM32 register code comes with the port (kvr_stm32_port, kvr_stm32_transports);
#            the host adds the register models and the simulated chip of the PORT's family
#   fatfs    the FAT file system: compiled into the image | kvr_fatfs
function(kvr_backends target)
  cmake_parse_arguments(B "" "PORT" "APIS" ${ARGN})
  set(lib ${KVR_ROOT}/Target/Lib)
  foreach(api IN LISTS B_APIS)
    if(NOT api MATCHES "^(cortexm|ti|stm32|fatfs)$")
      message(FATAL_ERROR "kvr_backends: unknown API '${api}'")
    endif()
    if(KVR_TARGET STREQUAL "firmware")
      if(api STREQUAL "cortexm")
        target_sources(${target} PRIVATE ${lib}/cortexm/cortexm.cpp ${lib}/cortexm/startup.cpp)
      elseif(api STREQUAL "ti")
        file(GLOB ti_srcs CONFIGURE_DEPENDS ${lib}/ti/*.cpp)
        target_sources(${target} PRIVATE ${ti_srcs})
      elseif(api STREQUAL "fatfs")
        target_sources(${target} PRIVATE ${lib}/fatfs/ff.cpp)
      endif()
    else()
      if(api STREQUAL "ti")
        target_link_libraries(${target} PRIVATE kvr_host_ti)
      elseif(api STREQUAL "stm32")
        if(NOT B_PORT MATCHES "_STM32([A-Z][0-9])$")
          message(FATAL_ERROR "kvr_backends: stm32 needs the PORT folder of an STM32 port")
        endif()
        string(TOLOWER kvr_host_stm32_${CMAKE_MATCH_1} chip)
        target_link_libraries(${target} PRIVATE ${chip})
      elseif(api STREQUAL "fatfs")
        target_link_libraries(${target} PRIVATE kvr_fatfs)
      endif()
    endif()
  endforeach()
endfunction()

# kavimor_firmware_image(NAME <image> CPU <cortex-mN>
#     FLASH_ORIGIN <addr> FLASH_SIZE <bytes> RAM_ORIGIN <addr> RAM_SIZE <bytes>
#     [RAM_RESERVED <bytes>] [LINKER_SCRIPT <file>]
#     SOURCES ... [INCLUDES ...] [DEFINES ...] [LIBS ...] [PORT <folder>] [BACKENDS <api>...])
# Links the image into exactly the flash region it owns and produces .elf, .bin, .hex,
# .srec, a map file and its line of the size table. The default linker script keeps
# RAM_RESERVED bytes at the start of RAM out of what start-up code initialises.
function(kavimor_firmware_image)
  cmake_parse_arguments(IMG "" "NAME;CPU;FLASH_ORIGIN;FLASH_SIZE;RAM_ORIGIN;RAM_SIZE;RAM_RESERVED;LINKER_SCRIPT;PORT"
                        "SOURCES;INCLUDES;DEFINES;LIBS;BACKENDS" ${ARGN})
  if(NOT KVR_TARGET STREQUAL "firmware")
    return()
  endif()
  foreach(req NAME CPU FLASH_ORIGIN FLASH_SIZE RAM_ORIGIN RAM_SIZE SOURCES)
    if(NOT IMG_${req})
      message(FATAL_ERROR "kavimor_firmware_image: ${req} is required")
    endif()
  endforeach()
  if(NOT IMG_RAM_RESERVED)
    set(IMG_RAM_RESERVED 0)
  endif()
  kvr_cpu_flag(${IMG_CPU} cpu_flag)

  set(MEM_FLASH_ORIGIN ${IMG_FLASH_ORIGIN})
  set(MEM_FLASH_SIZE ${IMG_FLASH_SIZE})
  set(MEM_RAM_ORIGIN ${IMG_RAM_ORIGIN})
  set(MEM_RAM_SIZE ${IMG_RAM_SIZE})
  set(MEM_RAM_RESERVED ${IMG_RAM_RESERVED})
  set(memory_ld ${CMAKE_CURRENT_BINARY_DIR}/${IMG_NAME}_memory.ld)
  configure_file(${KVR_ROOT}/cmake/memory.ld.in ${memory_ld} @ONLY)
  if(NOT IMG_LINKER_SCRIPT)
    set(IMG_LINKER_SCRIPT ${KVR_ROOT}/cmake/cortexm.ld)
  endif()

  add_executable(${IMG_NAME} ${IMG_SOURCES})
  set_target_properties(${IMG_NAME} PROPERTIES SUFFIX ".elf")
  target_compile_options(${IMG_NAME} PRIVATE ${KVR_FW_COMPILE_OPTIONS} ${cpu_flag})
  target_compile_definitions(${IMG_NAME} PRIVATE ${IMG_DEFINES})
  kvr_include(${IMG_NAME} PRIVATE ${IMG_INCLUDES})
  target_link_options(${IMG_NAME} PRIVATE ${KVR_FW_LINK_OPTIONS} ${cpu_flag}
      -L${CMAKE_CURRENT_BINARY_DIR} -Wl,-T,${memory_ld} -Wl,-T,${IMG_LINKER_SCRIPT}
      -Wl,-Map,$<TARGET_FILE_DIR:${IMG_NAME}>/${IMG_NAME}.map)
  set_property(TARGET ${IMG_NAME} APPEND PROPERTY LINK_DEPENDS ${IMG_LINKER_SCRIPT} ${memory_ld})
  if(IMG_LIBS)
    target_link_libraries(${IMG_NAME} PRIVATE ${IMG_LIBS})
  endif()
  kvr_backends(${IMG_NAME} PORT "${IMG_PORT}" APIS ${IMG_BACKENDS})
  set(out $<TARGET_FILE_DIR:${IMG_NAME}>/${IMG_NAME})
  add_custom_command(TARGET ${IMG_NAME} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${IMG_NAME}> ${out}.bin
    COMMAND ${CMAKE_OBJCOPY} -O ihex $<TARGET_FILE:${IMG_NAME}> ${out}.hex
    COMMAND ${CMAKE_OBJCOPY} -O srec $<TARGET_FILE:${IMG_NAME}> ${out}.srec
    COMMAND ${Python3_EXECUTABLE} ${KVR_ROOT}/tools/image-size --size ${CMAKE_SIZE}
            --elf $<TARGET_FILE:${IMG_NAME}> --name ${IMG_NAME}
            --flash ${IMG_FLASH_ORIGIN} ${IMG_FLASH_SIZE} --ram ${IMG_RAM_ORIGIN} ${IMG_RAM_SIZE}
            --out ${KVR_SIZE_DIR}/${IMG_NAME}.txt
    VERBATIM)
endfunction()

# kavimor_host_image(NAME <image>_host BOARD <board> SOURCES ... [INCLUDES ...] [DEFINES ...]
#     [LIBS ...] [PORT <folder>] [BACKENDS <api>...])
# The board's real application on the simulated chip (host build only), inside the board
# runner, with the board's description for the runner (Host/<vendor>/<board>_board.cpp).
function(kavimor_host_image)
  cmake_parse_arguments(IMG "" "NAME;BOARD;PORT" "SOURCES;INCLUDES;DEFINES;LIBS;BACKENDS" ${ARGN})
  if(NOT KVR_TARGET STREQUAL "host")
    return()
  endif()
  file(GLOB board_srcs ${KVR_ROOT}/Host/*/${IMG_BOARD}_board.cpp)
  if(NOT board_srcs)
    message(FATAL_ERROR "kavimor_host_image: no Host/<vendor>/${IMG_BOARD}_board.cpp")
  endif()
  add_executable(${IMG_NAME} ${IMG_SOURCES} ${board_srcs})
  target_compile_definitions(${IMG_NAME} PRIVATE ${IMG_DEFINES})
  kvr_include(${IMG_NAME} PRIVATE ${IMG_INCLUDES})
  target_link_libraries(${IMG_NAME} PRIVATE ${IMG_LIBS} kvr_runner kvr_host)
  kvr_backends(${IMG_NAME} PORT "${IMG_PORT}" APIS ${IMG_BACKENDS})
endfunction()

# kvr_lib_standalone()
# Target/Lib compiled with its own include folders only, without the core's or a port's,
# once per STM32 family (the family given as the build gives it): the platform layer must
# not depend on anything above it. The host build leaves out the Cortex-M sources, whose
# host stand-ins live in Host/cortexm.
function(kvr_lib_standalone)
  set(lib ${KVR_ROOT}/Target/Lib)
  file(GLOB stm32_srcs CONFIGURE_DEPENDS ${lib}/stm32/*.cpp)
  file(GLOB ti_srcs CONFIGURE_DEPENDS ${lib}/ti/*.cpp)
  set(cm_srcs)
  set(opts)
  if(KVR_TARGET STREQUAL "firmware")
    file(GLOB cm_srcs CONFIGURE_DEPENDS ${lib}/cortexm/*.cpp)
    kvr_cpu_flag(cortex-m4 cpu_flag)
    set(opts ${KVR_FW_COMPILE_OPTIONS} ${cpu_flag})
  endif()
  add_library(kvr_lib_standalone_ti OBJECT ${ti_srcs} ${cm_srcs} ${lib}/fatfs/ff.cpp)
  target_compile_options(kvr_lib_standalone_ti PRIVATE ${opts})
  kvr_include(kvr_lib_standalone_ti PRIVATE ${lib}/ti ${lib}/cortexm ${lib}/fatfs)
  foreach(family F0 G0 F1 F2 F3 F4 L4 F7)
    string(TOLOWER kvr_lib_standalone_stm32${family} name)
    add_library(${name} OBJECT ${stm32_srcs})
    target_compile_options(${name} PRIVATE ${opts})
    target_compile_definitions(${name} PRIVATE KVR_STM32_FAMILY=KVR_STM32_${family})
    kvr_include(${name} PRIVATE ${lib}/stm32 ${lib}/cortexm)
  endforeach()
endfunction()
