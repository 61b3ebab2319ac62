/* The EK-LM3S6965 bootloader's own configuration: current core, older file update. */
#include "../../../../Target/Demo/ek_lm3s6965/Boot/kvr_conf.h"
