#ifndef TYPES_H
#define TYPES_H
#include "kvr_types.h"
#endif
