# The STM32 bootloader boards as the flash and CPU tests see them: port folder, flash size,
# core clock, the board's own layout table if it has one, and the values the board must end
# up with (user program base, end of the user area, checksum offset).
include(${KVR_CORE_DIR}/Common/ports.cmake)

#         name               port            KB    kHz     layout board        CS     base        end
set(KVR_STM32_BOARDS
  "stm32f091          ARMCM0_STM32F0   256  48000  -                   0xC0   0x08002800 0x0803FFFF"
  "stm32f051          ARMCM0_STM32F0    64  48000  stm32f051           0xC0   0x08002000 0x0800FFFF"
  "stm32g071          ARMCM0_STM32G0   128  64000  -                   0xBC   0x08002000 0x0801FFFF"
  "olimexino_stm32    ARMCM3_STM32F1   128  72000  olimexino_stm32     0xEC   0x08008000 0x0801FFFF"
  "olimex_stm32p103   ARMCM3_STM32F1   128  72000  -                   0xEC   0x08006000 0x0801FFFF"
  "olimex_stm32h103   ARMCM3_STM32F1   128  72000  olimex_stm32h103    0xEC   0x08004000 0x0801FFFF"
  "nucleo_stm32f103rb ARMCM3_STM32F1   128  72000  nucleo_stm32f103rb  0xEC   0x08002000 0x0801FFFF"
  "stm32f207          ARMCM3_STM32F2   512 120000  -                   0x184  0x08008000 0x0807FFFF"
  "stm32f303          ARMCM4_STM32F3   256  72000  stm32f303           0x188  0x08004000 0x0803FFFF"
  "olimex_stm32p405   ARMCM4_STM32F4  1024 168000  -                   0x188  0x08008000 0x080FFFFF"
  "olimex_stm32e407   ARMCM4_STM32F4  1024 168000  -                   0x188  0x08008000 0x080FFFFF"
  "stm32l476          ARMCM4_STM32L4  1024  80000  -                   0x188  0x08002800 0x080FFFFF"
  "stm32f746          ARMCM7_STM32F7  1024 216000  -                   0x1C8  0x08008000 0x080FFFFF"
  "stm32f767          ARMCM7_STM32F7  2048 216000  -                   0x1F8  0x08008000 0x081FFFFF")

# kvr_stm32_board_row(<board> <out>): the board's row of KVR_STM32_BOARDS as a list.
function(kvr_stm32_board_row board out)
  foreach(row IN LISTS KVR_STM32_BOARDS)
    if(row MATCHES "^${board} ")
      string(REGEX REPLACE " +" ";" f "${row}")
    endif()
  endforeach()
  set(${out} ${f} PARENT_SCOPE)
endfunction()

# kvr_stm32_board_test(<test name> <board row> SOURCES ... [LIBS ...])
# A test executable built with that board's configuration, its port and the simulated chip.
# The test sees the board's facts as KVR_BOARD_* macros.
function(kvr_stm32_board_test name row)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  string(REGEX REPLACE " +" ";" f "${row}")
  list(GET f 0 board)
  list(GET f 1 port)
  list(GET f 2 kb)
  list(GET f 3 khz)
  list(GET f 4 layout)
  list(GET f 5 cs)
  list(GET f 6 base)
  list(GET f 7 end)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/conf/${name})
  set(conf "#define BOOT_CPU_XTAL_SPEED_KHZ (8000)\n#define BOOT_CPU_SYSTEM_SPEED_KHZ (${khz})\n")
  string(APPEND conf "#define BOOT_CPU_BYTE_ORDER_MOTOROLA (0)\n#define BOOT_COP_HOOKS_ENABLE (1)\n")
  string(APPEND conf "#define BOOT_CPU_USER_PROGRAM_START_HOOK (1)\n#define BOOT_NVM_SIZE_KB (${kb})\n")
  string(APPEND conf "#define BOOT_COM_RS232_ENABLE (1)\n#define BOOT_COM_RS232_BAUDRATE (57600)\n")
  string(APPEND conf "#define BOOT_COM_RS232_TX_MAX_DATA (64)\n#define BOOT_COM_RS232_RX_MAX_DATA (64)\n")
  string(APPEND conf "#define BOOT_COM_RS232_CHANNEL_INDEX (1)\n")
  set(incs)
  if(NOT layout STREQUAL "-")
    string(APPEND conf "#define BOOT_FLASH_CUSTOM_LAYOUT_ENABLE (1)\n")
    list(APPEND incs ${KVR_ROOT}/Target/Demo/${layout}/Boot)
  endif()
  if(board STREQUAL "olimex_stm32h103")
    # The port's build for the longer start-up table runs on this board's tests (its own
    # bootloader and program use the 59-word table, 0xEC).
    string(APPEND conf "#define BOOT_FLASH_VECTOR_TABLE_CS_OFFSET (0x10CU)\n")
    set(cs 0x10C)
  endif()
  if(board STREQUAL "stm32f767")
    # The one STM32 board that starts its network when it cannot start a user program.
    string(APPEND conf "#define BOOT_COM_NET_ENABLE (1)\n#define BOOT_COM_NET_TX_MAX_DATA (64)\n")
    string(APPEND conf "#define BOOT_COM_NET_RX_MAX_DATA (64)\n#define BOOT_COM_DEFERRED_INIT_ENABLE (1)\n")
  endif()
  file(CONFIGURE OUTPUT ${dir}/kvr_conf.h CONTENT "#ifndef KVR_CONF_H\n#define KVR_CONF_H\n${conf}#endif\n")
  file(CONFIGURE OUTPUT ${dir}/types.h CONTENT "#ifndef TYPES_H\n#define TYPES_H\n#include \"kvr_types.h\"\n#endif\n")
  kvr_stm32_port(${port} port_srcs port_incs port_defs)
  if(EXISTS ${KVR_CORE_DIR}/${port}/rs232.cpp)
    # The start of the user program waits for the serial transport's last character.
    kvr_stm32_transports(${port} com_srcs)
    list(APPEND port_srcs ${com_srcs})
  endif()
  kvr_test(${name} CONF ${dir} PORT ${port} BACKENDS cortexm stm32
    SOURCES ${T_SOURCES} ${port_srcs} ${KVR_CORE_DIR}/cop.cpp
    INCLUDES ${incs} ${port_incs} ${KVR_ROOT}/Host/stm32 LIBS ${T_LIBS}
    DEFINES KVR_BOARD_NAME="${board}" KVR_BOARD_IS_${board}=1 KVR_BOARD_FLASH_KB=${kb} KVR_BOARD_CS_OFFSET=${cs}
            KVR_BOARD_USER_BASE=${base} KVR_BOARD_USER_END=${end} KVR_BOARD_KHZ=${khz} ${port_defs})
endfunction()
