#ifndef KVR_CONF_H
#define KVR_CONF_H
#include "../transports.h"
#endif
