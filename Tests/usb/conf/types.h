#ifndef KVR_TEST_TYPES_H
#define KVR_TEST_TYPES_H
#include "kvr_types.h"
#endif
