/*
 * Configures a boot build whose only enabled interface is USB, with the call orders expected from
 * it.
 */
#ifndef KVR_CONF_H
#define KVR_CONF_H
#define BOOT_CPU_XTAL_SPEED_KHZ (8000)
#define BOOT_CPU_SYSTEM_SPEED_KHZ (48000)
#define BOOT_CPU_BYTE_ORDER_MOTOROLA (0)
#define BOOT_CPU_USER_PROGRAM_START_HOOK (0)
#define BOOT_COM_USB_ENABLE (1)
#define BOOT_COM_USB_TX_MAX_DATA (63)
#define BOOT_COM_USB_RX_MAX_DATA (63)
/* The CAN sizes are defined without enabling CAN, and the expected maxima stay at USB's 63. */
#define BOOT_COM_CAN_TX_MAX_DATA (8)
#define BOOT_COM_CAN_RX_MAX_DATA (8)
#define BOOT_COP_HOOKS_ENABLE (1)
#define EXPECTED_INIT "CpuInit,CopInitHook,TimerInit,NvmInit,ComInit,BackDoorInit"
#define EXPECTED_TASK "CopServiceHook,TimerUpdate,ComTask,BackDoorCheck"
#define EXPECTED_RX_MAX 63
#define EXPECTED_TX_MAX 63
#endif
