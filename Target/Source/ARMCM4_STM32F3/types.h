/* Basic types of this port: the project's one definition. */
#ifndef TYPES_H
#define TYPES_H
#include "kvr_types.h"
#endif
