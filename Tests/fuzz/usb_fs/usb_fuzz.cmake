# The STM32 USB path under arbitrary bus traffic, as usb_fuzz(<kind>) builds it: on the
# full-speed device controller (F1) here, on the OTG core (F7) in ../usb_otg.
set(lib ${KVR_ROOT}/Target/Lib)
set(common ${KVR_CORE_DIR}/Common)
set(glue ${KVR_ROOT}/Target/Demo/Common/stm32_usb)
function(usb_fuzz kind)
  if(kind STREQUAL "fs")
    set(folder ARMCM3_STM32F1)
    set(pcd stm32_hal_pcd_usb.cpp)
    set(defs KVR_STM32_FAMILY=KVR_STM32_F1 KVR_FUZZ_OTG=0 KVR_FUZZ_ENDPOINTS=8)
  else()
    set(folder ARMCM7_STM32F7)
    set(pcd stm32_hal_pcd_otg.cpp)
    set(defs KVR_STM32_FAMILY=KVR_STM32_F7 KVR_FUZZ_OTG=1 KVR_FUZZ_ENDPOINTS=6)
  endif()
  kvr_fuzz(usb_${kind} CONF ${KVR_ROOT}/Tests/usb/conf SOURCES ${KVR_ROOT}/Tests/fuzz/usb_fs/fuzz_usb.cpp
    ${lib}/stusb/usbd_core.cpp ${lib}/stusb/usbd_ctlreq.cpp ${lib}/stm32/stm32_hal_pcd.cpp ${common}/usb_fifo.cpp ${common}/stm32/usb_transport.cpp
    ${glue}/usbd_conf.cpp ${glue}/usbd_bulk.cpp ${glue}/usbd_desc.cpp ${KVR_CORE_DIR}/${folder}/usb.cpp ${lib}/stm32/${pcd}
    ${KVR_ROOT}/Host/stm32/reg_usb.cpp ${KVR_ROOT}/Host/stm32/reg_otg.cpp ${KVR_ROOT}/Host/sim/usb_host.cpp ${KVR_ROOT}/Host/sim/device.cpp
    INCLUDES ${KVR_CORE_DIR}/${folder} ${common} ${common}/stm32 ${lib}/stm32 ${lib}/stusb ${lib}/cortexm ${glue}
      ${KVR_ROOT}/Host/stm32 ${KVR_ROOT}/Host/sim
    DEFINES ${defs})
endfunction()
