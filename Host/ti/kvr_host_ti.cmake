# The TI register models (kvr_ti_models, also used by the image emulator) and the simulated
# LM3S chip of host builds, which runs the real register-level Target/Lib/ti code on them.
if(NOT TARGET kvr_host_ti)
  set(ti_lib ${KVR_ROOT}/Target/Lib/ti)
  add_library(kvr_ti_models STATIC ${CMAKE_CURRENT_LIST_DIR}/reg_sysctl.cpp ${CMAKE_CURRENT_LIST_DIR}/reg_flash.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reg_gpio.cpp ${CMAKE_CURRENT_LIST_DIR}/reg_uart.cpp ${CMAKE_CURRENT_LIST_DIR}/reg_ssi.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reg_ethernet.cpp ${CMAKE_CURRENT_LIST_DIR}/ti_chip.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sd_card_model.cpp)
  kvr_include(kvr_ti_models PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${ti_lib})
  target_link_libraries(kvr_ti_models PUBLIC kvr_host)
  add_library(kvr_host_ti STATIC ${CMAKE_CURRENT_LIST_DIR}/ti_host.cpp ${ti_lib}/ti_sysctl.cpp ${ti_lib}/ti_gpio.cpp
    ${ti_lib}/ti_uart.cpp ${ti_lib}/ti_ssi.cpp ${ti_lib}/ti_flash.cpp ${ti_lib}/ti_ethernet.cpp)
  target_link_libraries(kvr_host_ti PUBLIC kvr_ti_models)
endif()
