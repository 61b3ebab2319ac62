/* Basic types of the LM3S port: the project's one definition. */
#ifndef KVR_LM3S_TYPES_H
#define KVR_LM3S_TYPES_H
#include "kvr_types.h"
#endif
