# Host implementations of the TI driver library calls and the SD card model.
if(NOT TARGET kvr_host_ti)
  add_library(kvr_host_ti STATIC ${CMAKE_CURRENT_LIST_DIR}/ti_host.cpp ${CMAKE_CURRENT_LIST_DIR}/sd_card_model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ti_host_net.cpp ${CMAKE_CURRENT_LIST_DIR}/reg_ethernet.cpp)
  kvr_include(kvr_host_ti PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${KVR_ROOT}/Target/Lib/ti)
  target_link_libraries(kvr_host_ti PUBLIC kvr_host)
endif()
