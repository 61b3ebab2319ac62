/*
 * Configures a boot build with the file system and no communication interface, so the expected
 * call orders hold FileInit and FileTask, not ComInit and ComTask.
 */
#ifndef KVR_CONF_H
#define KVR_CONF_H
#define BOOT_CPU_XTAL_SPEED_KHZ (8000)
#define BOOT_CPU_SYSTEM_SPEED_KHZ (48000)
#define BOOT_CPU_BYTE_ORDER_MOTOROLA (0)
#define BOOT_CPU_USER_PROGRAM_START_HOOK (0)
#define BOOT_FILE_SYS_ENABLE (1)
#define BOOT_COP_HOOKS_ENABLE (1)
#define EXPECTED_INIT "CpuInit,CopInitHook,TimerInit,NvmInit,FileInit,BackDoorInit"
#define EXPECTED_TASK "CopServiceHook,TimerUpdate,FileTask,BackDoorCheck"
#define EXPECTED_RX_MAX 1
#define EXPECTED_TX_MAX 1
#endif
