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

# kavimor_firmware_image(NAME <image> CPU <cortex-mN>
#     FLASH_ORIGIN <addr> FLASH_SIZE <bytes> RAM_ORIGIN <addr> RAM_SIZE <bytes>
#     [RAM_RESERVED <bytes>] [LINKER_SCRIPT <file>]
#     SOURCES ... [INCLUDES ...] [DEFINES ...] [LIBS ...])
# Links the image into exactly the flash region it owns and produces .elf, .bin, .hex,
# .srec, a map file and its line of the size table. The default linker script keeps
# RAM_RESERVED bytes at the start of RAM out of what start-up code initialises.
function(kavimor_firmware_image)
  cmake_parse_arguments(IMG "" "NAME;CPU;FLASH_ORIGIN;FLASH_SIZE;RAM_ORIGIN;RAM_SIZE;RAM_RESERVED;LINKER_SCRIPT"
                        "SOURCES;INCLUDES;DEFINES;LIBS" ${ARGN})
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

# kavimor_host_image(NAME <image>_host SOURCES ... [INCLUDES ...] [DEFINES ...] [LIBS ...])
# The board's real application on the simulated chip (host build only).
function(kavimor_host_image)
  cmake_parse_arguments(IMG "" "NAME" "SOURCES;INCLUDES;DEFINES;LIBS" ${ARGN})
  if(NOT KVR_TARGET STREQUAL "host")
    return()
  endif()
  add_executable(${IMG_NAME} ${IMG_SOURCES})
  target_compile_definitions(${IMG_NAME} PRIVATE ${IMG_DEFINES})
  kvr_include(${IMG_NAME} PRIVATE ${IMG_INCLUDES})
  target_link_libraries(${IMG_NAME} PRIVATE ${IMG_LIBS} kvr_host)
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
