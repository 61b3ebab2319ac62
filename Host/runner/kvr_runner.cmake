# The generic board runner behind every kavimor_<board>_host.
if(NOT TARGET kvr_runner)
  add_library(kvr_runner STATIC ${CMAKE_CURRENT_LIST_DIR}/runner.cpp ${CMAKE_CURRENT_LIST_DIR}/usb_bridge.cpp)
  kvr_include(kvr_runner PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  find_package(Threads REQUIRED)
  target_link_libraries(kvr_runner PUBLIC kvr_host Threads::Threads)
endif()
